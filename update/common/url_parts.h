// The parts of an update source's URL, read one way by every program that meets one. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo::update {

// Views into the text after "scheme://". The authority ends at the first "/", "?" or "#", so that "@" and ":" after
// it stay in the path; the user information is what stands before the authority's last "@", the user up to its first
// ":".
struct UrlParts {
    std::string_view user;                     // as written, still percent-encoded
    std::optional<std::string_view> password;  // as written; none without a ":" in the user information
    bool has_user_information = false;
    std::string_view host;
    std::optional<std::string_view> port;  // what follows the host's ":"
    std::optional<std::string_view> path;  // what follows the "/" that ends the authority, or a "?" or "#" on
};

UrlParts split_url(std::string_view after_scheme);

// "%" and two hexadecimal digits become that byte, unless it is zero; anything else stays as it stands.
std::string percent_decode(std::string_view text);

// Every byte but letters, digits and those of `plain` as "%" and two hexadecimal digits; by default a user or a
// password within a URL.
std::string percent_encode(std::string_view text, std::string_view plain = "-._~");

}  // namespace vemo::update
