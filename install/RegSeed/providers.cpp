#include "install/RegSeed/providers.h"

#include "base/registry.h"

namespace vemo::regseed {
namespace {

// The logon screen is a native program. A 32-bit Windows ignores the choice of view.
constexpr RegView kView = RegView::x64;

struct Restored {
    LSTATUS status = ERROR_SUCCESS;
    // The provider's class has left the system, so nothing names the wrapper for it any more.
    bool vanished = false;
};

Restored restore_provider(HKEY saved, const std::wstring& clsid) {
    const std::optional<RegValue> dll = read_value(saved, clsid);
    if (!dll) return {static_cast<LSTATUS>(GetLastError())};
    const std::wstring path = L"SOFTWARE\\Classes\\CLSID\\" + clsid + L"\\InprocServer32";
    const UniqueKey server = open_key(HKEY_LOCAL_MACHINE, path, KEY_SET_VALUE, kView);
    if (!server) {
        const auto status = static_cast<LSTATUS>(GetLastError());
        return {status, status == ERROR_FILE_NOT_FOUND};
    }
    return {write_value(server.get(), L"", *dll)};
}

}  // namespace

LSTATUS restoreCredentialProviders() {
    const UniqueKey saved = open_key(HKEY_LOCAL_MACHINE, L"SYSTEM\\VEMO\\CredentialProviders", KEY_READ, kView);
    if (!saved) return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<LSTATUS>(GetLastError());

    LSTATUS failure = ERROR_SUCCESS;
    bool any_vanished = false;
    for (const std::wstring& clsid : value_names(saved.get())) {
        const Restored restored = restore_provider(saved.get(), clsid);
        any_vanished = any_vanished || restored.vanished;
        if (failure == ERROR_SUCCESS && !restored.vanished) failure = restored.status;
    }
    return failure == ERROR_SUCCESS && any_vanished ? ERROR_FILE_NOT_FOUND : failure;
}

}  // namespace vemo::regseed
