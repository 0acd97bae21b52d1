#include "devservices/wifiprofd/wlan.h"

#include <objbase.h>
#include <rpc.h>
#include <setupapi.h>
#include <wlanapi.h>

#include "base/device_set.h"
#include "base/encoding.h"
#include "base/handles.h"
#include "base/system_library.h"
#include "base/registry.h"
#include "base/text.h"
#include "hostutil/logging.h"
#include "hostutil/wlan.h"

namespace devservices {
namespace {

constexpr wchar_t kNetworkClass[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr GUID kNetworkClassGuid = {0x4D36E972, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr DWORD kWireless = 2;

template <class Function> Function wlan_function(const char* name) {
    static const HMODULE library = vemo::load_system_library(L"wlanapi.dll");
    return vemo::find_export<Function>(library, name);
}

// The adapter GUID whose connection names this instance id, when the adapter is wireless and has a service.
std::optional<std::string> wireless_adapter_of(const std::wstring& instance_id) {
    const vemo::UniqueKey adapters = vemo::open_key(HKEY_LOCAL_MACHINE, kNetworkClass, KEY_READ);
    for (const std::wstring& name : vemo::subkey_names(adapters.get())) {
        const std::wstring connection = std::wstring(kNetworkClass) + L"\\" + name + L"\\Connection";
        const auto subtype = vemo::read_dword(HKEY_LOCAL_MACHINE, connection, L"MediaSubType");
        const auto pnp_id = vemo::read_text(HKEY_LOCAL_MACHINE, connection, L"PnpInstanceID");
        if (!subtype || !pnp_id || *pnp_id != instance_id) continue;
        if (!vemo::open_key(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\" + name, KEY_READ)) continue;
        if (*subtype == kWireless) return vemo::to_ansi(name);
    }
    return std::nullopt;
}

}  // namespace

WlanClient::WlanClient(DWORD version) {
    const auto open = wlan_function<decltype(&WlanOpenHandle)>("WlanOpenHandle");
    DWORD negotiated = 0;
    error_ = open ? open(version, nullptr, &negotiated, &handle_) : ERROR_PROC_NOT_FOUND;
    if (error_ != ERROR_SUCCESS) handle_ = nullptr;
}

WlanClient::~WlanClient() {
    if (!handle_) return;
    if (const auto close = wlan_function<decltype(&WlanCloseHandle)>("WlanCloseHandle")) close(handle_, nullptr);
}

bool WlanClient::interfaces(std::vector<GUID>& found) {
    const auto enumerate = wlan_function<decltype(&WlanEnumInterfaces)>("WlanEnumInterfaces");
    const auto free_memory = wlan_function<decltype(&WlanFreeMemory)>("WlanFreeMemory");
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    error_ = enumerate && free_memory ? enumerate(handle_, nullptr, &list) : ERROR_PROC_NOT_FOUND;
    if (error_ != ERROR_SUCCESS) return false;
    for (DWORD index = 0; index < list->dwNumberOfItems; ++index)
        found.push_back(list->InterfaceInfo[index].InterfaceGuid);
    free_memory(list);
    return true;
}

DWORD WlanClient::set_profile(const GUID& adapter, const std::wstring& document) {
    const auto set = wlan_function<decltype(&WlanSetProfile)>("WlanSetProfile");
    DWORD reason = 0;
    return set ? set(handle_, &adapter, 0, document.c_str(), nullptr, TRUE, nullptr, &reason) : ERROR_PROC_NOT_FOUND;
}

DWORD WlanClient::remove_profiles(const GUID& adapter) {
    return static_cast<DWORD>(wlan_remove_all_profiles(handle_, &adapter));
}

std::string guid_text(const GUID& guid) {
    wchar_t text[40];
    if (!StringFromGUID2(guid, text, std::size(text))) return {};
    return vemo::to_ansi(text);
}

bool parse_guid(const std::string& braced, GUID& guid) {
    if (braced.size() != 38 || braced.front() != '{' || braced.back() != '}') return false;
    std::string inner = braced.substr(1, 36);
    return UuidFromStringA(reinterpret_cast<RPC_CSTR>(inner.data()), &guid) == RPC_S_OK;
}

std::vector<std::string> wireless_adapters_from_registry() {
    static bool told = false;
    std::vector<std::string> found;
    for (const wchar_t* enumerator : {L"PCI", L"USB"}) {
        const vemo::UniqueDeviceSet set(SetupDiGetClassDevsW(&kNetworkClassGuid, enumerator, nullptr, DIGCF_PRESENT));
        if (!set) continue;
        const std::vector<vemo::DeviceEntry> devices = vemo::devices_of(set);
        const DWORD error = GetLastError();
        for (const vemo::DeviceEntry& device : devices) {
            const auto instance_id = device.instance_id();
            if (!instance_id) {
                xplogErrA("Could not get device PNP ID: err=%ld", static_cast<long>(GetLastError()));
                continue;
            }
            if (const auto adapter = wireless_adapter_of(*instance_id)) found.push_back(*adapter);
        }
        if (error != ERROR_NO_MORE_ITEMS && !told) {
            told = true;
            xplogErrA("Could not enumerate devices: err=%ld", static_cast<long>(error));
        }
    }
    return found;
}

}  // namespace devservices
