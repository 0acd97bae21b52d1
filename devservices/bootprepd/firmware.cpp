// The factory reset, and the first boot of newly installed firmware.
#include "base/files.h"
#include "devservices/bootprepd/endings.h"
#include "devservices/bootprepd/flows.h"
#include "devservices/bootprepd/graphics.h"
#include "devservices/bootprepd/host_name.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/maintenance.h"
#include "devservices/bootprepd/markers.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"
#include "hostutil/files.h"
#include "hostutil/registry.h"
#include "hostutil/system.h"

namespace bootprep {
namespace {

constexpr int kCopyTries = 50;
constexpr DWORD kCopyPauseMs = 1000;

bool copy_with_tries(const std::wstring& source, const std::wstring& target) {
    for (int attempt = 0; attempt < kCopyTries; ++attempt) {
        if (copy_over(source, target)) return true;
        kLog.error(L"Cannot copy %s to %s! try: %i GetLastError(): %i", source, target, attempt,
                   static_cast<int>(GetLastError()));
        if (attempt + 1 < kCopyTries) pause(kCopyPauseMs);
    }
    return false;
}

// The staged version file becomes the firmware's own and its backup's. It stays when neither copy took it, so that
// the version is not lost.
void install_version_file() {
    const std::wstring staged = vemo::path_of(L"update_version_ini");
    const bool installed = copy_with_tries(staged, vemo::path_of(L"version_ini"));
    const bool backed_up = copy_with_tries(staged, vemo::path_of(L"d_data_version_ini"));
    if (installed || backed_up) {
        DeleteFileW(staged.c_str());
    } else {
        kLog.error(L"Keeping %s, which could not be copied", staged);
    }
}

void create_backup_folder() {
    const std::wstring folder = vemo::path_of(L"d_data_backup_path");
    if (vemo::is_folder(folder)) return;
    if (!CreateDirectoryW(folder.c_str(), nullptr))
        kLog.error(L"CreateDirectory %s failed! GetLastError(): %i", folder, static_cast<int>(GetLastError()));
}

void flush_volumes() {
    for (const wchar_t* drive : {L"D", L"C", L"E", L"F"}) {
        if (!FlushToDisk(drive)) kLibraryLog.error(L"Can not flush partition %s", drive);
    }
}

// Windows gives the drive letters anew at the next boot.
void forget_drive_letters() {
    constexpr wchar_t kMountedDevices[] = L"SYSTEM\\MountedDevices";
    reglist* names = winreg_get_value_list(nullptr, HKEY_LOCAL_MACHINE, kMountedDevices);
    winreg_delete_values(HKEY_LOCAL_MACHINE, kMountedDevices, names);
    reglist_delete(names);
}

}  // namespace

void reset_firmware() {
    wait_for_logon_display(AtStop::end_flow);
    reset_settings();
    if (!copy_over(vemo::path_of(L"d_data_version_ini"), vemo::path_of(L"version_ini")))
        kLog.error(L"Cannot copy version.ini from D to E");
    DeleteFileW(reset_firmware_marker().c_str());
    reboot(10000, BeforeHardReboot::nothing, 90000);
}

void start_new_firmware() {
    set_intelppm_start_type();
    wait_for_logon_display(AtStop::end_flow);
    set_host_name(SaveAsInitial::no);
    create_backup_folder();
    if (vemo::is_file(vemo::path_of(L"resetsettings_ini"))) {
        reset_settings();
        DeleteFileW(vemo::path_of(L"resetsettings_ini").c_str());
    }
    back_up_setup_definition();
    install_version_file();
    run_tool(L"afterpatch_exe");
    if (const LSTATUS error = switch_network_adapters(true))
        kLog.error(L"Error: cannot switch on TCP/IP (code: %d).", static_cast<int>(error));
    empty_folder(vemo::path_of(L"e_data_vmo"));
    DeleteFileW(vemo::path_of(L"newfw_ini").c_str());
    for (const wchar_t* key : {L"sys_bin", L"sysrd_gz"})
        SetFileAttributesW(vemo::path_of(key).c_str(), FILE_ATTRIBUTE_NORMAL);
    restore_write_filter();
    restore_disable_cad();
    install_graphics_driver();
    run_tool(L"MachineFacts_exe");
    flush_volumes();
    forget_drive_letters();
    reboot(10000, BeforeHardReboot::remove_wlan_devices, 90000);
}

}  // namespace bootprep
