// webprep's messages, which are errors unless said otherwise.
#pragma once

#include "hostutil/convenience.h"

namespace webprep {
inline constexpr vemo::Log kLog{L"webprep"};
}
