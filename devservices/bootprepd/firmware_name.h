// The line of the firmware name file, which the management agent reads. Needs no Windows.
#pragma once

#include <cstddef>
#include <string>

namespace bootprep {

inline constexpr std::size_t kNameLineLimit = 511;

// The UTF-8 name in its tags. A name that would make the line too long is cut at a character's boundary, so that the
// tags stay whole.
std::string firmware_name_line(std::string name);

}  // namespace bootprep
