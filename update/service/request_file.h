// The update request as it waits across the reboots of an update: its file's text, and the URL's password kept apart
// from the URL. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo::update {

struct UpdateRequest {
    std::string url;              // without a password
    std::string sealed_password;  // hexadecimal, sealed for this machine; empty when the URL has none
    std::optional<int> ewf;       // the write filter's state before the update
};

// One line for each field: url="%s", then pw="%s" when there is a password, then ewf="%d" when it is known.
std::string request_text(const UpdateRequest& request);

// What stands between `key="` and the last double quote of the line; nothing when the line lacks `key="`.
std::optional<std::string> request_value(std::string_view line, std::string_view key);

// The URL from the first line that holds it, and the other fields from later lines. Nothing without a URL.
std::optional<UpdateRequest> read_request(std::string_view text);

struct SplitUrl {
    std::string url;  // the user stays, with an empty password: "ftp://user:@host/path"
    std::string password;
};

// Takes the password out of an http, https or ftp URL, percent-decoded; the rest of the URL stays as it was written.
SplitUrl split_password(std::string_view url);

// Whether the text could stand in one line of the request file and in one argument: no control character, no
// double quote.
bool fits_request_file(std::string_view url);

}  // namespace vemo::update
