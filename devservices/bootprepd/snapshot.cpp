// The firmware snapshot: the first stage prepares the boot into the firmware tool, the second one cleans up after it.
#include <windows.h>
// lm.h needs the types of windows.h.
#include <lm.h>

#include <algorithm>

#include "base/encoding.h"
#include "base/files.h"
#include "base/registry.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "devservices/bootprepd/endings.h"
#include "devservices/bootprepd/firmware_name.h"
#include "devservices/bootprepd/flows.h"
#include "devservices/bootprepd/graphics.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/maintenance.h"
#include "devservices/bootprepd/tools.h"
#include "hostutil/fbwf.h"

namespace bootprep {
namespace {

using UnjoinDomain = NET_API_STATUS(WINAPI*)(LPCWSTR server, LPCWSTR account, LPCWSTR password, DWORD options);

constexpr std::size_t kValueLimit = 511, kPasswordLimit = 4095;
constexpr wchar_t kIntelppmKey[] = L"SYSTEM\\CurrentControlSet\\Services\\intelppm";
constexpr DWORD kServiceDisabled = 4;

bool in_debug_mode() {
    const std::optional<vemo::RegValue> value =
        vemo::read_value(HKEY_LOCAL_MACHINE, L"SYSTEM\\VEMO", L"debug_snapshot");
    return value && value->bytes.size() == sizeof(DWORD);
}

class Netapi {
public:
    Netapi() : library_(LoadLibraryW(vemo::system_file(L"netapi32.dll").c_str())) {
        if (!library_) {
            kLog.error(L"Cannot LoadLibrary(netapi32.dll) errorcode: %d", static_cast<int>(GetLastError()));
            return;
        }
        unjoin_ = vemo::find_export<UnjoinDomain>(GetModuleHandleW(L"netapi32.dll"), "NetUnjoinDomain");
        if (!unjoin_) {
            kLog.error(L"Cannot GetProcAddress(GetModuleHandle(netapi32.dll)) errorcode: %d",
                       static_cast<int>(GetLastError()));
            library_.reset();
        }
    }
    UnjoinDomain unjoin() const { return unjoin_; }

private:
    vemo::Unique<HMODULE, FreeLibrary> library_;
    UnjoinDomain unjoin_ = nullptr;
};

std::optional<std::wstring> read_setting(vemo::cfg::Session& store, const wchar_t* path) {
    vemo::cfg::Reading<std::wstring> value = store.get(std::wstring(path));
    if (!value) {
        kLog.error(L"Cannot get %s", path);
        return std::nullopt;
    }
    value->resize(std::min(value->size(), kValueLimit));
    return *value;
}

void write_firmware_name(vemo::cfg::Session& store) {
    const std::optional<std::wstring> name = read_setting(store, L"firmware_snapshot.custom_firmware_name");
    if (!name || name->empty()) return;
    if (!vemo::replace_file(vemo::path_of(L"firmwarename_ini"), firmware_name_line(vemo::to_utf8(*name))))
        kLog.error(L"Could not create firmwarename_ini file!");
}

void leave_domain(vemo::cfg::Session& store, UnjoinDomain unjoin) {
    const std::optional<std::wstring> asked = read_setting(store, L"firmware_snapshot.leavedomain");
    if (!asked || !vemo::equals_nocase(*asked, L"true")) return;
    const std::optional<std::wstring> member =
        read_setting(store, L"system.domainparticipation.usedomainparticipation");
    if (!member || !vemo::equals_nocase(*member, L"true")) return;

    const std::wstring account = read_setting(store, L"system.domainparticipation.domainuser").value_or(L"");
    vemo::cfg::Reading<std::string> form = store.get(std::string("system.domainparticipation.crypt_password"));
    if (!form) kLog.error(L"Cannot get system.domainparticipation.crypt_password");
    std::string stored = form.value_or("");
    stored.resize(std::min(stored.size(), kPasswordLimit));
    std::wstring password = vemo::unscrambled(stored).value_or(L"");
    SecureZeroMemory(stored.data(), stored.size());
    if (!unjoin) return;
    // The password goes to Windows alone, never into a log line.
    const NET_API_STATUS result = unjoin(nullptr, account.empty() ? nullptr : account.c_str(),
                                         password.empty() ? nullptr : password.c_str(), NETSETUP_ACCT_DELETE);
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
    if (result != NERR_Success) kLog.error(L"Cannot NetUnjoinDomain username: %s", account);
}

struct StagedFile {
    const wchar_t* source;
    const wchar_t* copy;
    const wchar_t* failure;
};

constexpr StagedFile kStagedFiles[] = {
    {L"sys_bin", L"update_sys_bin", L"Cannot copy sys.bin from D to C err: %d"},
    {L"sysrd_gz", L"update_sysrd_gz", L"Cannot copy sysrd.gz form D to C err: %d"},
    {L"sccmup_lst", L"update_sccmup_lst", L"Cannot copy sccmup.lst form D to C err: %d"},
    {L"version_ini", L"update_version_ini", L"Cannot copy version.ini from E to C err: %d"},
};

void make_normal(const wchar_t* key) { SetFileAttributesW(vemo::path_of(key).c_str(), FILE_ATTRIBUTE_NORMAL); }

void stage_firmware_files() {
    vemo::create_folders(vemo::path_of(L"c_vemo_update_path"));
    for (const wchar_t* key : {L"sys_bin", L"sysrd_gz", L"update_version_ini"}) make_normal(key);
    for (const StagedFile& file : kStagedFiles) {
        if (!copy_over(vemo::path_of(file.source), vemo::path_of(file.copy)))
            kLog.error(file.failure, static_cast<int>(GetLastError()));
    }
}

}  // namespace

void take_snapshot() {
    const bool debug = in_debug_mode();
    const Netapi netapi;
    vemo::cfg::Session store;
    if (!store) kLog.error(L"Cannot getsetup_open(&gs, GETSETUP_MODE_READONLY) errorcode: %d", store.opened().code());
    write_firmware_name(store);
    leave_domain(store, netapi.unjoin());

    if (const LSTATUS error = switch_network_adapters(false))
        kLog.error(L"Cannot switch off TCP/IP service (code: %d).", static_cast<int>(error));
    vemo::write_dword(HKEY_LOCAL_MACHINE, kIntelppmKey, L"Start", kServiceDisabled);
    if (!debug && !copy_over(vemo::path_of(L"fwup_lst"), vemo::path_of(L"menu_lst")))
        kLog.error(L"Cannot switch boot loader to create a snapshot. err: %d", static_cast<int>(GetLastError()));
    stage_firmware_files();

    // The graphics driver, the domain, the adapters and the boot loader are changed already.
    wait_for_logon_display(AtStop::go_on);
    if (!DeleteFileW(vemo::path_of(L"snapshot_ini").c_str()))
        kLog.error(L"Cannot delete status file (code: %d).", static_cast<int>(GetLastError()));
    back_up_and_set_disable_cad();
    run_tool(L"eraser_exe");
    store.close();
    if (debug) {
        vemo::create_marker(vemo::path_of(L"newfw_ini"));
    } else {
        DeleteFileW(vemo::path_of(L"xplog_txt").c_str());
    }
    reboot(30000, BeforeHardReboot::nothing, 60000);
}

void finish_snapshot() {
    set_intelppm_start_type();
    for (const wchar_t* key :
         {L"snapshot2_ini", L"update_sys_bin", L"update_sysrd_gz", L"update_sccmup_lst", L"update_version_ini"})
        DeleteFileW(vemo::path_of(key).c_str());
    RemoveDirectoryW(vemo::path_of(L"c_vemo_update_path").c_str());
    if (fbwf_volume_open(vemo::path_of(L"fbwf_volume").c_str()) != -1) {
        const std::optional<std::string> state = take_write_filter_marker();
        if (state && vemo::equals_nocase(*state, "enable")) fbwf_volume_enable();
    }
    restore_disable_cad();
    if (const LSTATUS error = switch_network_adapters(true))
        kLog.error(L"Cannot switch on TCP/IP service (code: %d).", static_cast<int>(error));
    install_graphics_driver();
    reboot(30000, BeforeHardReboot::remove_wlan_devices, 60000);
}

}  // namespace bootprep
