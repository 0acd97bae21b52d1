#pragma once

#include "winkit/canvas.h"

namespace tray {

// The one face in which the console's windows write.
inline winkit::Font consoleFont(int height, bool underlined) {
    return winkit::createFont(L"Helvetia", height, underlined);
}

}  // namespace tray
