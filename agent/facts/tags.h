// Values of the tag files that other programs leave for the agent ("<Name>value</Name>"), as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo {

// The text between the first `opening` and the first `closing` after it.
[[nodiscard]] std::optional<std::string> extract_tagged_text(std::string_view opening, std::string_view closing,
                                                             std::string_view text);
// What follows the first `marker`, up to the next "<"; empty without the marker.
[[nodiscard]] std::string extract_field(std::string_view marker, std::string_view text);

// How a file without a byte-order mark is written: most writers use the ANSI code page.
enum class Unmarked { ansi, utf8 };

[[nodiscard]] std::optional<std::string> read_tag_from_file(std::string_view name, const std::wstring& path,
                                                            Unmarked unmarked = Unmarked::ansi);

// The system information file: the one of the drive that the device keeps its data on.
[[nodiscard]] std::wstring machinefacts_path();
[[nodiscard]] std::optional<std::string> read_machinefacts_tag(std::string_view name);

}  // namespace vemo
