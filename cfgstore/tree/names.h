// Dotted class paths and the naming rules of templates, instances and truth values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::cfgstore {

using ClassPath = std::vector<std::string>;
using ClassPathView = std::span<const std::string>;

// The lower-cased components of a dotted path; nothing when one is longer than kMaxNameLength.
[[nodiscard]] std::optional<ClassPath> parse_classpath(std::string_view text);
[[nodiscard]] std::string join_classpath(ClassPathView path);

[[nodiscard]] inline bool is_template_name(std::string_view name) { return name.ends_with('%'); }
// A template's name without its "%".
[[nodiscard]] inline std::string_view template_prefix(std::string_view name) { return name.substr(0, name.size() - 1); }
// Whether the name is the template's prefix followed by digits and nothing else.
[[nodiscard]] bool is_instance_name(std::string_view name, std::string_view template_name);

// "true", "t", "yes", "y", "1", "ja", "j", "wahr" or "w", in any case.
[[nodiscard]] bool is_true_word(std::string_view text);

}  // namespace vemo::cfgstore
