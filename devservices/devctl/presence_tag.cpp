#include "devservices/devctl/presence_tag.h"

#include <algorithm>

namespace devservices {
namespace {

constexpr std::string_view kClosingTag = "</System>";

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

}  // namespace

bool is_valid_tag_name(std::string_view name) {
    return !name.empty() && is_letter(name[0]) && std::all_of(name.begin(), name.end(), [](char c) {
        return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

std::optional<std::string> with_presence_tag(std::string_view text, std::string_view name, bool present) {
    const size_t closing = text.rfind(kClosingTag);
    if (closing == text.npos) return std::nullopt;
    std::string result(text.substr(0, closing));
    result.append("<").append(name).append(">").append(present ? "TRUE" : "FALSE");
    result.append("</").append(name).append(">\r\n");
    result.append(kClosingTag).append("\r\n");
    return result;
}

}  // namespace devservices
