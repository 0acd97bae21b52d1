// One libcurl easy handle, set up the way xferfile transfers a file.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <windows.h>

namespace vemo::xferfile {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// libcurl's global state is started on the first call and released at exit. Null on failure.
CurlHandle curl_open();

// Nothing when the user is empty.
CURLcode curl_set_auth(CURL* handle, const std::string& user, const std::string& password);

// The libcurl URL and the settings of its scheme. CURLE_UNSUPPORTED_PROTOCOL for an unknown scheme.
CURLcode curl_set_url(CURL* handle, std::string_view url);

// CURLE_BAD_FUNCTION_ARGUMENT unless the text is a positive number.
CURLcode curl_set_port(CURL* handle, std::string_view port);

// Takes each received block; false stops the transfer.
using Sink = std::function<bool(std::string_view block)>;

// The transfer's result; an HTTP answer outside 200 to 299 is CURLE_HTTP_RETURNED_ERROR. `response` gets the
// server's code, 0 when there is none.
CURLcode curl_get_file(CURL* handle, const Sink& sink, long& response);
CURLcode curl_put_file(CURL* handle, HANDLE source, long& response);

// The CA bundle that HTTPS and FTPS servers are checked against: the one of the device's data drive.
std::wstring ca_bundle_path();

}  // namespace vemo::xferfile
