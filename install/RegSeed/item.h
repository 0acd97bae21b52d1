// What one line does to the registry. Both operations return the Windows error code.
#pragma once

#include "install/RegSeed/line.h"

namespace vemo::regseed {

// Backward, a plus line removes its text and a minus line puts back what it names.
enum class Direction { forward, backward };

[[nodiscard]] LSTATUS writeRegistryItem(const RegLine& line, Direction direction);
// Deletes the value, or without a value name the key with all below it.
[[nodiscard]] LSTATUS deleteRegistryItem(const RegLine& line);

// Nothing when it cannot be read; the last error says why.
[[nodiscard]] std::optional<RegValue> current_value(const RegLine& line);
// The value's text without its terminators. The strings of a multi-string stay joined by their zeros.
[[nodiscard]] std::wstring whole_text(const RegValue& value);

}  // namespace vemo::regseed
