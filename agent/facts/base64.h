// Base64 in the standard alphabet, without line breaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo {

[[nodiscard]] std::optional<std::string> base64_encode(std::string_view bytes);
// Up to the first zero byte. 0, or -1 (and EINVAL without a text).
int base64_encode_text(const char* text, std::string& result);
// Nothing for text that is not base64.
[[nodiscard]] std::optional<std::string> base64_decode(std::string_view text);

}  // namespace vemo
