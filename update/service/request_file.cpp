#include "update/service/request_file.h"

#include "base/text.h"
#include "update/common/url_parts.h"

namespace vemo::update {

std::string request_text(const UpdateRequest& request) {
    std::string text = "url=\"" + request.url + "\"\n";
    if (!request.sealed_password.empty()) text += "pw=\"" + request.sealed_password + "\"\n";
    if (request.ewf) text += format("ewf=\"%d\"\n", *request.ewf);
    return text;
}

std::optional<std::string> request_value(std::string_view line, std::string_view key) {
    const std::string opening = std::string(key) + "=\"";
    const size_t at = line.find(opening);
    if (at == line.npos) return std::nullopt;
    const std::string_view rest = line.substr(at + opening.size());
    const size_t closing = rest.rfind('"');
    return std::string(closing == rest.npos ? rest : rest.substr(0, closing));
}

std::optional<UpdateRequest> read_request(std::string_view text) {
    std::optional<UpdateRequest> request;
    for (const std::string& line : split_lines(text)) {
        if (!request) {
            if (std::optional<std::string> url = request_value(line, "url")) request.emplace().url = std::move(*url);
            continue;
        }
        if (const std::optional<std::string> password = request_value(line, "pw")) {
            request->sealed_password = *password;
        } else if (const std::optional<std::string> ewf = request_value(line, "ewf")) {
            request->ewf = parse_number<int>(*ewf);
        }
    }
    return request;
}

SplitUrl split_password(std::string_view url) {
    // A file URL has no user information, and a text without a scheme is read as if one stood before it.
    if (starts_with_nocase(url, "file://")) return {std::string(url), ""};
    const size_t scheme = url.find("://");
    const UrlParts parts = split_url(url.substr(scheme == std::string_view::npos ? 0 : scheme + 3));
    if (!parts.password || parts.password->empty()) return {std::string(url), ""};
    // Only the password goes; the rest stays as it was written.
    const size_t start = static_cast<size_t>(parts.password->data() - url.data());
    return {std::string(url.substr(0, start)) + std::string(url.substr(start + parts.password->size())),
            percent_decode(*parts.password)};
}

bool fits_request_file(std::string_view url) {
    for (const char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"') return false;
    }
    return true;
}

}  // namespace vemo::update
