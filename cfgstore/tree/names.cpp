#include "cfgstore/tree/names.h"

#include <algorithm>

#include "base/text.h"
#include "cfgstore/tree/scanner.h"

namespace vemo::cfgstore {

std::optional<ClassPath> parse_classpath(std::string_view text) {
    ClassPath path;
    path.reserve(std::ranges::count(text, '.') + 1);
    while (!text.empty()) {
        const std::string_view component = text.substr(0, text.find('.'));
        if (component.size() > kMaxNameLength) return std::nullopt;
        path.push_back(to_lower(component));
        text.remove_prefix(std::min(text.size(), component.size() + 1));
    }
    return path;
}

std::string join_classpath(ClassPathView path) {
    std::string text;
    for (const std::string& component : path) text.append(component).append(".");
    if (!text.empty()) text.pop_back();
    return text;
}

bool is_instance_name(std::string_view name, std::string_view template_name) {
    if (!is_template_name(template_name)) return false;
    const std::string_view prefix = template_prefix(template_name);
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

bool is_true_word(std::string_view text) {
    constexpr std::string_view kTrueWords[] = {"true", "t", "yes", "y", "1", "ja", "j", "wahr", "w"};
    return std::ranges::any_of(kTrueWords, [text](std::string_view word) { return equals_nocase(text, word); });
}

}  // namespace vemo::cfgstore
