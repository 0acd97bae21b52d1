#include "update/transfer/schemes.h"

#include "base/text.h"

namespace vemo::xferfile {

bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

const SchemeRow* scheme_of(std::string_view url) {
    for (const SchemeRow& row : kSchemes) {
        if (starts_with(url, row.prefix)) return &row;
    }
    return nullptr;
}

std::optional<Scheme> scheme_by_name(std::string_view prefix) {
    for (const SchemeRow& row : kSchemes) {
        if (equals_nocase(row.prefix, prefix)) return row.id;
    }
    return std::nullopt;
}

std::string_view scheme_prefix(Scheme id) {
    for (const SchemeRow& row : kSchemes) {
        if (row.id == id) return row.prefix;
    }
    return {};
}

std::optional<std::string> split_local_path(std::string_view text) {
    const SchemeRow* const scheme = scheme_of(text);
    if (!scheme) return std::string(text);
    if (scheme->id == Scheme::file) return std::string(text.substr(scheme->prefix.size()));
    return std::nullopt;
}

std::string percent_encode(std::string_view text) {
    constexpr std::string_view kKept = "/~._-";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || kKept.find(c) != kKept.npos;
        encoded += plain ? std::string(1, c) : format("%%%02X", byte);
    }
    return encoded;
}

std::optional<std::string> curl_url(std::string_view url) {
    const SchemeRow* const scheme = scheme_of(url);
    if (!scheme) return std::nullopt;
    const std::string_view rest = url.substr(scheme->prefix.size());
    const size_t slash = rest.find('/');
    if (slash == rest.npos) return std::string(scheme->curl_prefix) + std::string(rest);
    return std::string(scheme->curl_prefix) + std::string(rest.substr(0, slash)) + "/" +
           percent_encode(rest.substr(slash + 1));
}

}  // namespace vemo::xferfile
