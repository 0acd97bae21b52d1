#include "update/common/url_parts.h"

#include "base/text.h"

namespace vemo::update {

UrlParts split_url(std::string_view after_scheme) {
    UrlParts parts;
    const size_t end = after_scheme.find_first_of("/?#");
    std::string_view authority = after_scheme.substr(0, end);
    if (end != std::string_view::npos) parts.path = after_scheme.substr(after_scheme[end] == '/' ? end + 1 : end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view user_information = authority.substr(0, at);
        const size_t colon = user_information.find(':');
        parts.has_user_information = true;
        parts.user = user_information.substr(0, colon);
        if (colon != std::string_view::npos) parts.password = user_information.substr(colon + 1);
        authority = authority.substr(at + 1);
    }
    const size_t colon = authority.find(':');
    parts.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) parts.port = authority.substr(colon + 1);
    return parts;
}

std::string percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const std::optional<std::string> byte =
            text[at] == '%' && at + 2 < text.size() ? from_hex(text.substr(at + 1, 2)) : std::nullopt;
        // A zero byte would end the user or the password early for whoever reads it as C text.
        if (byte && (*byte)[0] != '\0') {
            decoded += (*byte)[0];
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

std::string percent_encode(std::string_view text, std::string_view plain) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            plain.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 15];
        }
    }
    return encoded;
}

}  // namespace vemo::update
