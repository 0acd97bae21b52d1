// Puts LogonWrap in the place of the credential providers.
#pragma once

#include <windows.h>

#include <span>

namespace vemo::logon {

// Saves the DLL path of each provider that is not wrapped yet, announces them, and points them at the wrapper.
// A provider whose path cannot be saved is left alone. True when at least one was re-pointed.
bool wrap_providers(std::span<const GUID> providers);

}  // namespace vemo::logon
