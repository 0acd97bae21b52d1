#pragma once

#include <windows.h>

namespace vemo::regseed {

// "-uc": gives every credential provider that the logon filter has re-pointed its own DLL back.
// Goes on after a failure. Returns the first provider that could not be given its DLL back; else
// ERROR_FILE_NOT_FOUND when a provider's class has left the system since, which leaves nothing to give back.
LSTATUS restoreCredentialProviders();

}  // namespace vemo::regseed
