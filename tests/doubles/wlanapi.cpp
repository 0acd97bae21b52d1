// The WLAN API, for tests/harness/wireless.py. Wine has no wireless adapter.
#include <windows.h>
#include <objbase.h>
#include <wlanapi.h>

#include "tests/doubles/calls.h"

using namespace vemo;

namespace {

std::vector<std::wstring> scripted_lines(const wchar_t* name) {
    return split_lines(from_utf8(script(name).value_or("")));
}

template <class List, class Item> List* new_list(size_t count) {
    auto* const list = static_cast<List*>(std::calloc(1, sizeof(List) + count * sizeof(Item)));
    list->dwNumberOfItems = static_cast<DWORD>(count);
    return list;
}

std::wstring text_of(const GUID* guid) {
    wchar_t text[39];
    StringFromGUID2(*guid, text, std::size(text));
    return text;
}

}  // namespace

DWORD WINAPI WlanOpenHandle(DWORD version, void*, DWORD* negotiated, HANDLE* client) {
    *negotiated = version;
    *client = GetCurrentProcess();
    return ERROR_SUCCESS;
}

DWORD WINAPI WlanCloseHandle(HANDLE, void*) { return ERROR_SUCCESS; }

void WINAPI WlanFreeMemory(void* block) { std::free(block); }

DWORD WINAPI WlanEnumInterfaces(HANDLE, void*, WLAN_INTERFACE_INFO_LIST** list) {
    record_call("wlanapi", {L"list"});
    const auto adapters = scripted_lines(L"wlanapi.adapters");
    *list = new_list<WLAN_INTERFACE_INFO_LIST, WLAN_INTERFACE_INFO>(adapters.size());
    WLAN_INTERFACE_INFO* item = (*list)->InterfaceInfo;
    for (const std::wstring& adapter : adapters) IIDFromString(adapter.c_str(), &item++->InterfaceGuid);
    return ERROR_SUCCESS;
}

DWORD WINAPI WlanGetProfileList(HANDLE, const GUID*, void*, WLAN_PROFILE_INFO_LIST** list) {
    const auto profiles = scripted_lines(L"wlanapi.profiles");
    *list = new_list<WLAN_PROFILE_INFO_LIST, WLAN_PROFILE_INFO>(profiles.size());
    WLAN_PROFILE_INFO* item = (*list)->ProfileInfo;
    for (const std::wstring& profile : profiles) profile.copy(item++->strProfileName, WLAN_MAX_NAME_LENGTH - 1);
    return ERROR_SUCCESS;
}

DWORD WINAPI WlanDeleteProfile(HANDLE, const GUID*, const wchar_t* name, void*) {
    record_call("wlanapi", {L"delete", name});
    return contains(name, L"locked") ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

DWORD WINAPI WlanSetProfile(HANDLE, const GUID* adapter, DWORD, const wchar_t* document, const wchar_t*, BOOL, void*,
                            DWORD*) {
    record_call("wlanapi", {L"set", text_of(adapter), document});
    return contains(document, L"WLANProfile") ? ERROR_SUCCESS : ERROR_BAD_PROFILE;
}
