// The URL schemes that xferfile speaks, and how their texts become libcurl's. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo::xferfile {

enum class Scheme { http, https, ftp, ftps, sftp, file };

struct SchemeRow {
    Scheme id;
    std::string_view prefix;       // as it begins a URL, with its case
    std::string_view curl_prefix;  // what libcurl is given in its place
    bool verifies_server;          // TLS whose peer is checked against the CA bundle
};

// In the order in which a URL is compared with them.
inline constexpr SchemeRow kSchemes[] = {
    {Scheme::http, "http://", "http://", false}, {Scheme::https, "https://", "https://", true},
    {Scheme::ftp, "ftp://", "ftp://", false},    {Scheme::ftps, "ftps://", "ftp://", true},
    {Scheme::sftp, "sftp://", "sftp://", false}, {Scheme::file, "file://", "file://", false},
};

bool starts_with(std::string_view text, std::string_view prefix);

// The row whose prefix begins the URL exactly; nothing for a local path.
const SchemeRow* scheme_of(std::string_view url);

// The id of a prefix text such as "FTP://", compared without case; nothing for an unknown one.
std::optional<Scheme> scheme_by_name(std::string_view prefix);
std::string_view scheme_prefix(Scheme id);

// The local path of a text that names one: the text itself, or what follows "file://". Nothing for other URLs.
std::optional<std::string> split_local_path(std::string_view text);

// Every byte but A-Z, a-z, 0-9 and "/~._-" as "%XX".
std::string percent_encode(std::string_view text);

// The URL that libcurl gets: its prefix, the host part as it stands, and the path percent-encoded.
// Nothing when no scheme begins the text.
std::optional<std::string> curl_url(std::string_view url);

}  // namespace vemo::xferfile
