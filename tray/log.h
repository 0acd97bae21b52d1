#pragma once

#include "hostutil/logging.h"

namespace tray {

constexpr wchar_t kLogName[] = L"devicetray";

}  // namespace tray
