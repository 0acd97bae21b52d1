#include <windows.h>
#include <wlanapi.h>

#include "base/handles.h"
#include "base/system_library.h"
#include "hostutil/wlan.h"

using namespace vemo;

namespace {

constexpr DWORD kClientVersion = 1;

// Embedded images often lack the WLAN API, and importing it would keep every program from starting there. Client
// handles outlive a call, so the library stays loaded.
template <class Function> Function wlan_function(const char* name) {
    static const HMODULE library = load_system_library(L"wlanapi.dll");
    return find_export<Function>(library, name);
}

}  // namespace

int wlan_open(HANDLE* client) {
    if (!client) return ERROR_INVALID_PARAMETER;
    const auto open = wlan_function<decltype(&WlanOpenHandle)>("WlanOpenHandle");
    DWORD negotiated_version = 0;
    return open ? open(kClientVersion, nullptr, &negotiated_version, client) : ERROR_PROC_NOT_FOUND;
}

int wlan_close(HANDLE client) {
    const auto close = wlan_function<decltype(&WlanCloseHandle)>("WlanCloseHandle");
    return close ? close(client, nullptr) : ERROR_PROC_NOT_FOUND;
}

int wlan_remove_all_profiles(HANDLE client, const GUID* adapter) {
    if (!client || !adapter) return ERROR_INVALID_PARAMETER;
    const auto list_profiles = wlan_function<decltype(&WlanGetProfileList)>("WlanGetProfileList");
    const auto delete_profile = wlan_function<decltype(&WlanDeleteProfile)>("WlanDeleteProfile");
    const auto free_memory = wlan_function<decltype(&WlanFreeMemory)>("WlanFreeMemory");
    if (!list_profiles || !delete_profile || !free_memory) return ERROR_PROC_NOT_FOUND;

    WLAN_PROFILE_INFO_LIST* list = nullptr;
    DWORD result = list_profiles(client, adapter, nullptr, &list);
    if (result != ERROR_SUCCESS) return result;
    const ScopeExit free_list([&] { free_memory(list); });
    const WLAN_PROFILE_INFO* const profiles = list->ProfileInfo;
    for (DWORD index = list->dwNumberOfItems; index-- > 0;) {
        if (const DWORD error = delete_profile(client, adapter, profiles[index].strProfileName, nullptr))
            result = error;
    }
    return result;
}
