// The presence tags that devctl adds to the system information file. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devservices {

// Whether a tag name keeps the file readable: a letter or "_" first, then letters, digits, "_", "-" and ".".
bool is_valid_tag_name(std::string_view name);

// The file's text with the line "<name>TRUE</name>" or FALSE in front of its closing System tag, which ends the
// file. An earlier line of the same tag stays. Nothing when the file has no closing System tag.
std::optional<std::string> with_presence_tag(std::string_view text, std::string_view name, bool present);

}  // namespace devservices
