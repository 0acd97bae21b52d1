// The address of an update source and the texts made from it. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo::update {

enum class Scheme { http = 0, https = 1, ftp = 2, file = 3 };

struct update_url_t {
    Scheme scheme = Scheme::http;
    std::string host;
    long port = 0;  // 0 or less: the scheme's default
    std::string user;
    std::string password;
    std::string proxy;
    long proxy_port = 0;       // 0 or less: none
    std::string proxy_bypass;  // kept and copied, used by no transfer
    std::string path;          // below the host, without its leading "/"; for file all after "file://"
    long response_code = 0;
    unsigned error = 0;  // our own code of the last transfer, 0 when it worked
};

// 0, or 87 when the text is empty or has no known scheme.
int update_url_parse(update_url_t& url, std::string_view text);

// The source of a catalog entry: the parent's path, "/" and the entry.
update_url_t update_url_child(const update_url_t& parent, std::string_view sub_path);

// What a URL path may hold stays (letters, digits, "-._~!$&'()*+,=:@/"); every other byte becomes %XX, so that a
// server that takes the path as it stands finds the file.
std::string url_escape(std::string_view text);

std::string_view scheme_prefix(Scheme scheme);
long default_port(Scheme scheme);

// The whole address of a transfer: the path, and "/" and the name when a name is given.
std::string transfer_address(const update_url_t& url, std::string_view name);

// The text of the source for messages, without its password.
std::string printable_address(const update_url_t& url);
// The same for a text that may not parse.
std::string without_password(std::string_view text);

}  // namespace vemo::update
