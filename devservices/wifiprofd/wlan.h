// The WLAN API, loaded when it is first needed: a Windows without WLAN support lacks it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace devservices {

// An open WLAN client. Without a handle, `error` says why.
class WlanClient {
public:
    explicit WlanClient(DWORD version);
    ~WlanClient();
    WlanClient(const WlanClient&) = delete;
    WlanClient& operator=(const WlanClient&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    DWORD error() const { return error_; }

    // The interfaces' GUIDs; false and the WLAN error when they cannot be listed.
    bool interfaces(std::vector<GUID>& found);
    // As an all-user profile, replacing one of the same name. 0 or the WLAN error.
    DWORD set_profile(const GUID& adapter, const std::wstring& document);
    // 0 or the WLAN error.
    DWORD remove_profiles(const GUID& adapter);

private:
    HANDLE handle_ = nullptr;
    DWORD error_ = ERROR_SUCCESS;
};

// The braced text of a GUID, and back.
std::string guid_text(const GUID& guid);
bool parse_guid(const std::string& braced, GUID& guid);

// The wireless adapters of a system older than Windows 7, from the network class of the registry.
std::vector<std::string> wireless_adapters_from_registry();

}  // namespace devservices
