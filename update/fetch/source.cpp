#include "update/fetch/source.h"

#include "base/text.h"
#include "update/common/url_parts.h"

namespace vemo::update {
namespace {

struct SchemeName {
    std::string_view prefix;
    Scheme scheme;
};

constexpr SchemeName kSchemes[] = {
    {"http://", Scheme::http},
    {"https://", Scheme::https},
    {"ftp://", Scheme::ftp},
    {"file://", Scheme::file},
};

}  // namespace

std::string_view scheme_prefix(Scheme scheme) {
    for (const SchemeName& entry : kSchemes)
        if (entry.scheme == scheme) return entry.prefix;
    return {};
}

long default_port(Scheme scheme) {
    switch (scheme) {
        case Scheme::https:
            return 443;
        case Scheme::ftp:
            return 21;
        default:
            return 80;
    }
}

int update_url_parse(update_url_t& url, std::string_view text) {
    url = {};
    const SchemeName* found = nullptr;
    for (const SchemeName& entry : kSchemes) {
        if (starts_with_nocase(text, entry.prefix)) {
            found = &entry;
            break;
        }
    }
    if (!found) return 87;
    url.scheme = found->scheme;
    std::string_view rest = text.substr(found->prefix.size());
    if (rest.ends_with('"')) rest.remove_suffix(1);
    if (url.scheme == Scheme::file) {
        url.path = rest;
        return 0;
    }

    const UrlParts parts = split_url(rest);
    url.user = percent_decode(parts.user);
    if (parts.password) url.password = percent_decode(*parts.password);
    url.host = parts.host;
    if (parts.port) {
        long port = 0;
        for (const char c : *parts.port) {
            if (c < '0' || c > '9' || port > 65535) break;
            port = port * 10 + (c - '0');
        }
        url.port = port;
    }
    if (parts.path) url.path = *parts.path;
    return 0;
}

update_url_t update_url_child(const update_url_t& parent, std::string_view sub_path) {
    update_url_t child = parent;
    child.response_code = 0;
    child.error = 0;
    if (!sub_path.empty()) child.path = parent.path + "/" + std::string(sub_path);
    return child;
}

// What a path may hold as it stands besides letters and digits, but ";", after which an FTP URL names its type.
constexpr char kPathCharacters[] = "-._~!$&'()*+,=:@/";

std::string url_escape(std::string_view text) { return percent_encode(text, kPathCharacters); }

std::string transfer_address(const update_url_t& url, std::string_view name) {
    std::string path = url.path;
    if (!name.empty()) path += "/" + std::string(name);
    if (url.scheme == Scheme::file) return "file://" + path;
    return std::string(scheme_prefix(url.scheme)) + url.host + "/" + url_escape(path);
}

std::string printable_address(const update_url_t& url) {
    std::string text(scheme_prefix(url.scheme));
    if (url.scheme == Scheme::file) return text + url.path;
    if (!url.user.empty()) text += url.user + "@";
    text += url.host;
    if (url.port > 0) text += ":" + std::to_string(url.port);
    return text + "/" + url.path;
}

std::string without_password(std::string_view text) {
    // A text without a scheme is read as if one stood before it: its password is no less a secret.
    const size_t scheme = text.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::string_view rest = text.substr(start);
    const UrlParts parts = split_url(rest);
    if (!parts.password) return std::string(text);
    // The password goes with the ":" before it.
    const size_t from = static_cast<size_t>(parts.password->data() - text.data()) - 1;
    return std::string(text.substr(0, from)) + std::string(text.substr(from + 1 + parts.password->size()));
}

}  // namespace vemo::update
