#include "devservices/bootprepd/maintenance.h"

#include <algorithm>

#include "base/command_line.h"
#include "base/files.h"
#include "base/registry.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"
#include "hostutil/files.h"
#include "hostutil/registry.h"
#include "hostutil/system.h"

namespace bootprep {
namespace {

constexpr wchar_t kIntelppmKey[] = L"SYSTEM\\CurrentControlSet\\Services\\intelppm";
constexpr wchar_t kWinlogonKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr wchar_t kBackupKey[] = L"SYSTEM\\VEMO\\BKP";
constexpr wchar_t kDisableCad[] = L"DisableCAD";
// Stands in the backup for a Winlogon value that was not there, which the restore deletes again.
constexpr wchar_t kDisableCadMissing[] = L"DisableCADWasMissing";
constexpr wchar_t kNetworkClassKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

constexpr DWORD kLogonDisplayPollMs = 9000;
constexpr DWORD kSystemStart = 1, kDisabled = 4;

bool same_content(const std::wstring& a, const std::wstring& b) {
    ULONGLONG size_a = 0, size_b = 0;
    if (!xpGetFileSize(a.c_str(), &size_a) || !xpGetFileSize(b.c_str(), &size_b) || size_a != size_b) return false;
    const auto content_a = vemo::read_file(a), content_b = vemo::read_file(b);
    return content_a && content_b && *content_a == *content_b;
}

std::optional<std::wstring> adapter_connection(HKEY adapters, const std::wstring& adapter) {
    const vemo::UniqueKey connection = vemo::open_key(adapters, adapter + L"\\Connection", KEY_QUERY_VALUE);
    if (!connection) return std::nullopt;
    const std::optional<vemo::RegValue> instance = vemo::read_value(connection.get(), L"PnpInstanceID");
    if (!instance || instance->bytes.size() > 999) return std::nullopt;
    const std::optional<vemo::RegValue> name = vemo::read_value(connection.get(), L"Name");
    return name ? name->text() : std::wstring();
}

}  // namespace

void set_intelppm_start_type() {
    if (xpGetCPUType() == XP_CPU_INTEL) {
        vemo::write_dword(HKEY_LOCAL_MACHINE, kIntelppmKey, L"Start", kSystemStart);
        return;
    }
    if (vemo::read_dword(HKEY_LOCAL_MACHINE, kIntelppmKey, L"Start"))
        vemo::write_dword(HKEY_LOCAL_MACHINE, kIntelppmKey, L"Start", kDisabled);
}

void wait_for_logon_display(AtStop at_stop) {
    const std::wstring marker = vemo::path_of(L"logon_disp_message_ini");
    do {
        if (at_stop == AtStop::end_flow) {
            pause_or_stop(kLogonDisplayPollMs);
        } else {
            pause(kLogonDisplayPollMs);
        }
    } while (!vemo::is_file(marker));
    DeleteFileW(marker.c_str());
}

int check_boot_menu() {
    const std::wstring defaults = vemo::path_of(L"default_lst"), menu = vemo::path_of(L"menu_lst");
    if (same_content(defaults, menu)) return 0;
    return copy_over(defaults, menu) ? 0 : 1;
}

int back_up_setup_definition() {
    return gzipfile(vemo::path_of(L"setup_def").c_str(), vemo::path_of(L"cfgstoredef_gz").c_str());
}

LSTATUS switch_network_adapters(bool on) {
    const vemo::UniqueKey adapters = vemo::open_key(HKEY_LOCAL_MACHINE, kNetworkClassKey, KEY_READ);
    if (!adapters) return static_cast<LSTATUS>(GetLastError());
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = std::size(name);
        const LSTATUS result = RegEnumKeyExW(adapters.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS) return result;
        const std::optional<std::wstring> connection = adapter_connection(adapters.get(), name);
        if (!connection) continue;
        run_command(vemo::quote_argument(vemo::path_of(L"netsh_exe")) + L" interface set interface " +
                    vemo::quote_argument(*connection, vemo::Quotes::always) + (on ? L" enabled" : L" disabled"));
    }
}

bool disable_cad_backed_up() {
    return vemo::read_dword(HKEY_LOCAL_MACHINE, kBackupKey, kDisableCad) ||
           vemo::read_dword(HKEY_LOCAL_MACHINE, kBackupKey, kDisableCadMissing);
}

void back_up_and_set_disable_cad() {
    if (!create_regkey(HKEY_LOCAL_MACHINE, kBackupKey)) {
        kLog.error(L"Cannot create registry key %s (Code %ld)", kBackupKey, static_cast<long>(GetLastError()));
        return;
    }
    // A second backup before the restore would keep our own 1 as the value to go back to.
    if (!disable_cad_backed_up()) {
        DWORD size = 0;
        const int present =
            winreg_get_value_x64(HKEY_LOCAL_MACHINE, kWinlogonKey, kDisableCad, nullptr, nullptr, &size);
        if (present == ERROR_FILE_NOT_FOUND) {
            if (const LSTATUS error = vemo::write_dword(HKEY_LOCAL_MACHINE, kBackupKey, kDisableCadMissing, 1))
                kLog.error(L"Cannot backup DisableCAD to %s (Code %ld)", kBackupKey, static_cast<long>(error));
        } else if (const int error = winreg_copy_value_x64(HKEY_LOCAL_MACHINE, kWinlogonKey, kDisableCad,
                                                           HKEY_LOCAL_MACHINE, kBackupKey, kDisableCad)) {
            kLog.error(L"Cannot backup DisableCAD to %s (Code %ld)", kBackupKey, static_cast<long>(error));
        }
    }
    const DWORD one = 1;
    if (const int error =
            winreg_set_value_x64(HKEY_LOCAL_MACHINE, kWinlogonKey, kDisableCad, REG_DWORD, &one, sizeof one))
        kLog.error(L"Error: Cannot set value for DisableCAD to 1(Code %ld)", static_cast<long>(error));
}

void restore_disable_cad() {
    if (vemo::read_dword(HKEY_LOCAL_MACHINE, kBackupKey, kDisableCadMissing)) {
        const int error = winreg_delete_value_x64(HKEY_LOCAL_MACHINE, kWinlogonKey, kDisableCad);
        if (error && error != ERROR_FILE_NOT_FOUND) {
            kLog.error(L"Cannot copy DisableCAD to %s (Code %ld)", kWinlogonKey, static_cast<long>(error));
            return;
        }
        if (const LSTATUS deleted = vemo::delete_value(HKEY_LOCAL_MACHINE, kBackupKey, kDisableCadMissing))
            kLog.error(L"Cannot delete backup of DisableCAD(Code %ld)", static_cast<long>(deleted));
        return;
    }
    if (const int error = winreg_copy_value_x64(HKEY_LOCAL_MACHINE, kBackupKey, kDisableCad, HKEY_LOCAL_MACHINE,
                                                kWinlogonKey, kDisableCad)) {
        kLog.error(L"Cannot copy DisableCAD to %s (Code %ld)", kWinlogonKey, static_cast<long>(error));
        return;
    }
    if (const LSTATUS error = vemo::delete_value(HKEY_LOCAL_MACHINE, kBackupKey, kDisableCad))
        kLog.error(L"Cannot delete backup of DisableCAD(Code %ld)", static_cast<long>(error));
}

void empty_folder(const std::wstring& folder) {
    if (!vemo::is_folder(folder)) return;
    const auto entries = vemo::list_folder(folder, L"*.*");
    if (!entries) {
        kLog.error(L"nothing found in %s (code %ld)\n", folder, static_cast<long>(GetLastError()));
        return;
    }
    for (const vemo::FolderEntry& entry : *entries) {
        const std::wstring path = vemo::join_path(folder, entry.name);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(path.c_str())) {
            kLog.error(L"cannot delete file %s\n", entry.name);
            return;
        }
    }
}

bool copy_over(const std::wstring& source, const std::wstring& target) {
    return xpFileCopy(source.c_str(), target.c_str()) != 0;
}

std::optional<std::string> first_line(const std::wstring& path) {
    std::optional<std::string> content = vemo::read_file(path);
    if (!content) return std::nullopt;
    content->resize(std::min(content->find('\n'), content->size()));
    if (content->ends_with('\r')) content->pop_back();
    return content;
}

}  // namespace bootprep
