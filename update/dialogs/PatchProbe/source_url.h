// The update source's URL, made from its settings. Needs no Windows.
#pragma once

#include <optional>
#include <string>

namespace vemo::update {

// Each field is what the store gave; nothing when it could not be read.
struct SourceSettings {
    std::optional<std::string> protocol;
    std::optional<std::string> path;
    std::optional<std::string> hostname;
    std::optional<std::string> port;
    std::optional<std::string> username;
    std::string password;  // in the clear
};

struct SourceUrl {
    std::string url;       // names the user without the password, which travels apart
    std::string password;  // empty: none to hand over
};

// Nothing without a protocol, a path, or for http, https and ftp a host name that is not empty.
std::optional<SourceUrl> compose_source_url(const SourceSettings& settings);

}  // namespace vemo::update
