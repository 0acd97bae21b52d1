// The adapter text of the icon's tooltip, kept up to date in the background.
#pragma once

#include <string>

namespace tray {

// Renews the text every five seconds until the process ends.
[[noreturn]] void trayTooltipThread();

// A copy of the latest text; empty until the first pass has finished.
std::wstring trayTooltipText();

}  // namespace tray
