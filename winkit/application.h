// The running program as the kit sees it: its module, its command line and its message loop.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/handles.h"

namespace winkit {

class Application {
public:
    static HINSTANCE instance();

    // The words after the program name; nothing when Windows cannot split the command line.
    std::optional<std::vector<std::wstring>> arguments() const;

    // Claims this program's path for the logon session. True when another process has claimed it already.
    bool isAlreadyRunning();

    // Serves the thread's windows, with keyboard navigation between their controls, and returns the quit code.
    int run();

private:
    vemo::UniqueHandle instanceMutex_;
};

// The body of a program's wWinMain: returns the result of `entry`, or -1 when that throws.
int start(int (*entry)(Application&)) noexcept;

}  // namespace winkit
