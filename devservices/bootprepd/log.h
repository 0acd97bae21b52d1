// Every line of the boot service goes under one log name.
#pragma once

#include "hostutil/convenience.h"

namespace bootprep {

inline constexpr vemo::Log kLog{L"bootprepd"};
// A few messages keep the name of the library's own lines, where readers of the log look for them.
inline constexpr vemo::Log kLibraryLog{L"XPLOGNAME"};

}  // namespace bootprep
