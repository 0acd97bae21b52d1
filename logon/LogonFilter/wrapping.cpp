#include "logon/LogonFilter/wrapping.h"

#include <new>
#include <vector>

#include "logon/common/plugin_files.h"
#include "logon/common/provider_registry.h"
#include "logon/common/session_gate.h"

namespace vemo::logon {
namespace {

constexpr wchar_t kPermissionsKey[] = LR"(SYSTEM\VEMO\CredentialProviders\Permissions)";
constexpr int kSessionGateWaitSeconds = 60;

struct ProviderInfo {
    std::wstring clsid;
    std::wstring dll_path;
    bool wrapped = false;
    DWORD value_type = REG_NONE;
};

bool readProviderInfo(ProviderInfo& provider) {
    const std::optional<RegValue> server = registered_server(provider.clsid);
    if (!server) return false;
    provider.dll_path = server->text();
    // One that names the wrapper in any other way would be saved with the wrapper's own path, and wrap the wrapper.
    provider.wrapped = names_wrapper(provider.dll_path);
    provider.value_type = server->type;
    return true;
}

bool saveReplacedProvider(const ProviderInfo& provider) {
    const RegValue path = RegValue::of_text(provider.dll_path, provider.value_type);
    const LSTATUS error = write_value(HKEY_LOCAL_MACHINE, kSavedProvidersKey, provider.clsid, path);
    if (error)
        kLog.error(L"Unable to set registry value: value name: %s, value: %s , error: %i", provider.clsid,
                   provider.dll_path, error);
    return !error;
}

bool addToPermissionList(const std::wstring& clsid) {
    const LSTATUS error = write_text(HKEY_LOCAL_MACHINE, kPermissionsKey, clsid, clsid);
    if (error) kLog.error(L"Unable to set registry value: value name: %s, value: %s, error: %i", clsid, clsid, error);
    return !error;
}

bool point_at_wrapper(const ProviderInfo& provider) {
    const std::wstring path = server_key(provider.clsid);
    const UniqueKey key = open_key(HKEY_LOCAL_MACHINE, path, KEY_SET_VALUE);
    const LSTATUS error = key ? write_value(key.get(), L"", RegValue::of_text(kWrapperFile)) : GetLastError();
    if (error) kLog.error(L"Unable to set registry default value for %s to %s , error: %i", path, +kWrapperFile, error);
    return !error;
}

// Those that are not wrapped yet, and whose own path is now safe.
std::vector<ProviderInfo> save_unwrapped(std::span<const GUID> providers) {
    std::vector<ProviderInfo> saved;
    for (const GUID& clsid : providers) {
        ProviderInfo provider{clsid_text(clsid)};
        if (!readProviderInfo(provider)) {
            kLog.error(L"Unable to get the credential provider infos for %s", provider.clsid);
        } else if (provider.wrapped) {
            continue;
        } else if (saveReplacedProvider(provider)) {
            saved.push_back(std::move(provider));
        } else {
            kLog.error(L"Unable to set the credential provider dll info for %s", provider.clsid);
        }
    }
    return saved;
}

void announce(const std::vector<ProviderInfo>& providers) {
    bool any_added = false;
    for (const ProviderInfo& provider : providers) {
        if (addToPermissionList(provider.clsid)) {
            any_added = true;
        } else {
            kLog.error(L"Unable to add %s to the VEMO credential provider permission list", provider.clsid);
        }
    }
    if (any_added) tell_session_gate(MsgProvidersChanged, kSessionGateWaitSeconds);
}

}  // namespace

bool wrap_providers(std::span<const GUID> providers) try {
    const std::vector<ProviderInfo> saved = save_unwrapped(providers);
    announce(saved);
    bool any_wrapped = false;
    for (const ProviderInfo& provider : saved) any_wrapped |= point_at_wrapper(provider);
    return any_wrapped;
} catch (const std::bad_alloc&) {
    kLog.error(L"Can not allocate memory for the Credential Providers Info Structure");
    return false;
}

}  // namespace vemo::logon
