#include "install/RegSeed/providers.h"

#include "base/registry.h"

namespace vemo::regseed {
namespace {

// The logon screen is a native program. A 32-bit Windows ignores the choice of view.
constexpr RegView kView = RegView::x64;

LSTATUS restore_provider(HKEY saved, const std::wstring& clsid) {
    const std::optional<RegValue> dll = read_value(saved, clsid);
    if (!dll) return static_cast<LSTATUS>(GetLastError());
    const std::wstring path = L"SOFTWARE\\Classes\\CLSID\\" + clsid + L"\\InprocServer32";
    const UniqueKey server = open_key(HKEY_LOCAL_MACHINE, path, KEY_SET_VALUE, kView);
    return server ? write_value(server.get(), L"", *dll) : static_cast<LSTATUS>(GetLastError());
}

}  // namespace

LSTATUS restoreCredentialProviders() {
    const UniqueKey saved = open_key(HKEY_LOCAL_MACHINE, L"SYSTEM\\VEMO\\CredentialProviders", KEY_READ, kView);
    if (!saved) return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<LSTATUS>(GetLastError());

    LSTATUS first_failure = ERROR_SUCCESS;
    for (const std::wstring& clsid : value_names(saved.get())) {
        const LSTATUS status = restore_provider(saved.get(), clsid);
        if (first_failure == ERROR_SUCCESS) first_failure = status;
    }
    return first_failure;
}

}  // namespace vemo::regseed
