#include "update/dialogs/PatchProbe/source_url.h"

#include "base/text.h"
#include "update/common/url_parts.h"

namespace vemo::update {

std::optional<SourceUrl> compose_source_url(const SourceSettings& settings) {
    if (!settings.protocol || !settings.path) return std::nullopt;
    const std::string protocol = to_lower(*settings.protocol);
    const std::string& path = *settings.path;
    if (protocol != "http" && protocol != "https" && protocol != "ftp") return SourceUrl{"file:///" + path, ""};
    // An empty host names no server, just as a missing one.
    if (!settings.hostname || settings.hostname->empty()) return std::nullopt;

    std::string host = *settings.hostname;
    if (protocol != "ftp") {
        const std::string port = settings.port.value_or("");
        host += ":" + (port.empty() ? std::string(protocol == "http" ? "80" : "443") : port);
    }
    const std::string user = settings.username.value_or("");
    if (user.empty() || settings.password.empty()) return SourceUrl{protocol + "://" + host + "/" + path, ""};
    return SourceUrl{protocol + "://" + percent_encode(user) + ":@" + host + "/" + path, settings.password};
}

}  // namespace vemo::update
