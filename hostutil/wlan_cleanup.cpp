#include "base/boundary.h"
#include "base/command_line.h"
#include "base/device_set.h"
#include "hostutil/adapters.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/process.h"
#include "hostutil/registry.h"
#include "hostutil/wlan.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr wchar_t kProductKey[] = L"SYSTEM\\VEMO";
constexpr wchar_t kNoRemove[] = L"No_remove_wlan_devices";
constexpr wchar_t kUsbOnly[] = L"Filter_usb_wlan_devices";

constexpr const wchar_t* kAlwaysClearedHardware[] = {L"USB\\Vid_148f&Pid_2570", L"USB\\Vid_148f&Pid_2573"};

constexpr struct {
    const wchar_t* name;
    const wchar_t* second_companion;
} kControlSets[] = {
    {L"CurrentControlSet", L"SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces"},
    {L"ControlSet001", nullptr},
    {L"ControlSet002", nullptr},
};

void act_as_system() { winreg_set_process_privilege(L"SeTcbPrivilege"); }

int write_switch(const wchar_t* name, DWORD value) {
    create_regkey(HKEY_LOCAL_MACHINE, kProductKey);
    act_as_system();
    return winreg_set_value(HKEY_LOCAL_MACHINE, kProductKey, name, REG_DWORD, &value, sizeof value);
}

int read_switch(const wchar_t* name, DWORD* value) {
    if (!value) return ERROR_INVALID_PARAMETER;
    act_as_system();
    return guarded(ERROR_NOT_ENOUGH_MEMORY, [&]() -> int {
        const auto stored = read_dword(HKEY_LOCAL_MACHINE, kProductKey, name);
        if (!stored) return GetLastError();
        *value = *stored;
        return ERROR_SUCCESS;
    });
}

void clear_key(const std::wstring& path) {
    if (!winreg_key_exists(HKEY_LOCAL_MACHINE, path.c_str())) return;
    (kBuild.is_static ? winreg_delete_tree : winreg_delete_subtree)(HKEY_LOCAL_MACHINE, path.c_str());
}

void clear_plug_and_play_key(const std::wstring& hardware_id) {
    // An id of backslashes alone would name the key of all devices.
    if (trim(hardware_id, L"\\").empty()) return;
    act_as_system();
    clear_key(L"SYSTEM\\CurrentControlSet\\Enum\\" + hardware_id);
}

bool is_on_usb(std::wstring_view instance_id) { return instance_id.starts_with(L"USB"); }

void remove_adapters(bool usb_only) {
    devid_list* ids = nullptr;
    const ScopeExit free_ids([&] { free_devid_list(ids); });
    if (get_wlan_diid(&ids) != 0) return;
    for (const devid_list* node = ids; node; node = node->next) {
        if (usb_only && !is_on_usb(node->id)) continue;
        const std::wstring target = quote_argument(format(L"@%s", node->id), Quotes::always);
        xp_sysexec_block(format(L"C:\\VEMO\\bin\\devctl 6 %s s", target.c_str()).c_str(), XP_WAIT);
        wlan_remove_pnp_entries(node->id);
    }
}

void remove_traces(bool usb_only) {
    for (const wchar_t* hardware_id : kAlwaysClearedHardware) clear_plug_and_play_key(hardware_id);
    for (const auto& [name, second_companion] : kControlSets) {
        const std::wstring class_key = replace_all(kNetworkClassKey, L"CurrentControlSet", name);
        const std::wstring scheduler = format(L"SYSTEM\\%s\\Services\\PSched\\Parameters\\Adapters", name);
        reg_DelNetworkKey(class_key.c_str(), scheduler.c_str(), second_companion, usb_only);
    }
}

std::wstring new_firmware_marker() {
    constexpr wchar_t kOnE[] = L"E:\\data\\newfw_sid.ini";
    if (!kBuild.is_static) return kOnE;
    return data_drive_is_e() ? path_of(L"e_newfw_sid_ini", kOnE)
                             : path_of(L"d_newfw_sid_ini", L"D:\\data\\newfw_sid.ini");
}

}  // namespace

int set_wlan_noremove(DWORD value) { return write_switch(kNoRemove, value); }
int get_wlan_noremove(DWORD* value) { return read_switch(kNoRemove, value); }
int set_wlan_filter_usb_devices(DWORD value) { return write_switch(kUsbOnly, value); }
int get_wlan_filter_usb_devices(DWORD* value) { return read_switch(kUsbOnly, value); }

int wlan_remove_pnp_entries(const wchar_t* instance_id) {
    if (!instance_id) return ERROR_INVALID_PARAMETER;
    return guarded(ERROR_NOT_ENOUGH_MEMORY, [&]() -> int {
        const UniqueDeviceSet set(late::SetupDiCreateDeviceInfoList(nullptr, nullptr));
        const DeviceEntry device{set.get()};
        if (!set || !late::SetupDiOpenDeviceInfoW(set.get(), instance_id, nullptr, 0, &device.data))
            return GetLastError();
        for (const std::wstring& id : device.property(SPDRP_HARDWAREID).value_or(RegValue()).texts()) {
            clear_plug_and_play_key(id);
        }
        return ERROR_SUCCESS;
    });
}

int reg_DelNetworkKey(const wchar_t* class_key, const wchar_t* companion, const wchar_t* second_companion,
                      int usb_only) {
    if (!class_key) return -1;
    return guarded(-1, [&] {
        const UniqueKey adapters = open_key(HKEY_LOCAL_MACHINE, class_key, KEY_READ);
        for (const std::wstring& adapter : subkey_names(adapters.get())) {
            const auto connection = read_connection(adapters.get(), adapter);
            if (!connection || !connection->is_wireless()) continue;
            if (usb_only && !is_on_usb(connection->pnp_id.value_or(L""))) continue;
            for (const wchar_t* parent : {class_key, companion, second_companion}) {
                if (parent) clear_key(join_path(parent, adapter));
            }
        }
        return adapters ? 0 : -1;
    });
}

int wlan_remove_devices() {
    DWORD keep_adapters = 1;
    DWORD remove_usb = 0;
    get_wlan_filter_usb_devices(&remove_usb);
    get_wlan_noremove(&keep_adapters);
    guarded([&] {
        if (keep_adapters && !remove_usb) {
            xpDeleteFile(new_firmware_marker().c_str());
            return;
        }
        const bool usb_only = keep_adapters != 0;
        remove_adapters(usb_only);
        remove_traces(usb_only);
    });
    return 0;
}
