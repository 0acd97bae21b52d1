// Internal: opening a file that another process may hold.
#pragma once

#include "base/handles.h"

namespace vemo::hostutil {

constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Calls `open` once or, when `patient`, for 2.5 s while it fails with a sharing violation.
UniqueHandle open_held_file(bool patient, auto open) {
    constexpr int kTries = 10;
    constexpr DWORD kPauseMs = 250;
    for (int tried = 0; tried < kTries; ++tried) {
        UniqueHandle file(open());
        if (file || !patient || GetLastError() != ERROR_SHARING_VIOLATION) return file;
        Sleep(kPauseMs);
    }
    SetLastError(ERROR_SHARING_VIOLATION);
    return {};
}

}  // namespace vemo::hostutil
