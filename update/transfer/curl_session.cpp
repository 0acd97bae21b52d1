#include "update/transfer/curl_session.h"

#include <cstdlib>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "update/transfer/schemes.h"

namespace vemo::xferfile {
namespace {

// Large blocks keep the number of writes, and of calls into the digest, low on fast links.
constexpr long kBufferSize = 512 * 1024;

bool start_curl() {
    static const bool started = [] {
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return false;
        std::atexit(curl_global_cleanup);
        return true;
    }();
    return started;
}

template <class... Settings> CURLcode set_all(CURL* handle, const Settings&... settings) {
    CURLcode result = CURLE_OK;
    ((result = result == CURLE_OK ? curl_easy_setopt(handle, settings.first, settings.second) : result), ...);
    return result;
}

size_t receive(char* data, size_t size, size_t count, void* context) {
    const Sink& sink = *static_cast<const Sink*>(context);
    return sink(std::string_view(data, size * count)) ? size * count : 0;
}

size_t send_block(char* buffer, size_t size, size_t count, void* context) {
    DWORD got = 0;
    const DWORD room = static_cast<DWORD>(std::min<size_t>(size * count, 1u << 30));
    if (!ReadFile(static_cast<HANDLE>(context), buffer, room, &got, nullptr)) return CURL_READFUNC_ABORT;
    return got;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// The result of a performed transfer, with the server's code.
CURLcode finish(CURL* handle, CURLcode result, long& response) {
    response = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response);
    if (result != CURLE_OK) return result;
    const char* effective = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    // Only a success answer of HTTP says that the file came or went.
    if (effective && starts_with(effective, "http") && (response < 200 || response > 299))
        return CURLE_HTTP_RETURNED_ERROR;
    return CURLE_OK;
}

}  // namespace

CurlHandle curl_open() {
    if (!start_curl()) return nullptr;
    CurlHandle handle(curl_easy_init());
    if (!handle) return nullptr;
    const CURLcode result = set_all(handle.get(), std::pair{CURLOPT_VERBOSE, 0L}, std::pair{CURLOPT_NOPROGRESS, 1L},
                                    std::pair{CURLOPT_NOSIGNAL, 1L}, std::pair{CURLOPT_FAILONERROR, 1L},
                                    std::pair{CURLOPT_BUFFERSIZE, kBufferSize});
    return result == CURLE_OK ? std::move(handle) : nullptr;
}

CURLcode curl_set_auth(CURL* handle, const std::string& user, const std::string& password) {
    if (user.empty()) return CURLE_OK;
    // Apart, so that a colon in the user name cannot move the border between the two.
    const CURLcode result = curl_easy_setopt(handle, CURLOPT_USERNAME, user.c_str());
    if (result != CURLE_OK || password.empty()) return result;
    return curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
}

std::wstring ca_bundle_path() { return path_of(data_drive_is_e() ? L"e_ca-bundle_crt" : L"d_ca-bundle_crt"); }

CURLcode curl_set_url(CURL* handle, std::string_view url) {
    const SchemeRow* const scheme = scheme_of(url);
    const std::optional<std::string> target = curl_url(url);
    if (!scheme || !target) return CURLE_UNSUPPORTED_PROTOCOL;
    CURLcode result =
        set_all(handle, std::pair{CURLOPT_URL, target->c_str()}, std::pair{CURLOPT_USERAGENT, "VEMO FT Client"});
    if (result != CURLE_OK) return result;

    switch (scheme->id) {
        case Scheme::http:
        case Scheme::https:
            result = curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
            break;
        case Scheme::ftps:
            result = curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
            break;
        case Scheme::sftp:
            result = curl_easy_setopt(handle, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_ANY));
            break;
        case Scheme::ftp:
        case Scheme::file:
            break;
    }
    if (result != CURLE_OK || !scheme->verifies_server) return result;

    result = set_all(handle, std::pair{CURLOPT_SSL_VERIFYPEER, 1L}, std::pair{CURLOPT_SSL_VERIFYHOST, 2L});
    const std::wstring bundle = ca_bundle_path();
    if (result == CURLE_OK && is_file(bundle))
        result = curl_easy_setopt(handle, CURLOPT_CAINFO, to_ansi(bundle).c_str());
    return result;
}

CURLcode curl_set_port(CURL* handle, std::string_view port) {
    const std::optional<long> number = parse_number<long>(port);
    if (!number || *number <= 0) return CURLE_BAD_FUNCTION_ARGUMENT;
    return curl_easy_setopt(handle, CURLOPT_PORT, *number);
}

CURLcode curl_get_file(CURL* handle, const Sink& sink, long& response) {
    CURLcode result = set_all(handle, std::pair{CURLOPT_UPLOAD, 0L}, std::pair{CURLOPT_WRITEFUNCTION, &receive},
                              std::pair{CURLOPT_WRITEDATA, static_cast<const void*>(&sink)});
    if (result == CURLE_OK) result = curl_easy_perform(handle);
    return finish(handle, result, response);
}

CURLcode curl_put_file(CURL* handle, HANDLE source, long& response) {
    LARGE_INTEGER size{};
    CURLcode result = GetFileSizeEx(source, &size) ? CURLE_OK : CURLE_READ_ERROR;
    if (result == CURLE_OK)
        result = set_all(handle, std::pair{CURLOPT_UPLOAD, 1L}, std::pair{CURLOPT_READFUNCTION, &send_block},
                         std::pair{CURLOPT_READDATA, static_cast<void*>(source)},
                         std::pair{CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size.QuadPart)},
                         std::pair{CURLOPT_WRITEFUNCTION, &discard});
    if (result == CURLE_OK) result = curl_easy_perform(handle);
    return finish(handle, result, response);
}

}  // namespace vemo::xferfile
