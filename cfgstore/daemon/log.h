// Errors are logged with xplogErrA under the process's name; xplogInf has to be told the name.
#pragma once

#include "hostutil/logging.h"

namespace vemo::cfgstore {

constexpr wchar_t kLogName[] = L"cfgstored";

}  // namespace vemo::cfgstore
