#pragma once

#include <windows.h>

namespace vemo::regseed {

// "-uc": gives every credential provider that the logon filter has re-pointed its own DLL back.
// Goes on after a failure and returns the first one.
LSTATUS restoreCredentialProviders();

}  // namespace vemo::regseed
