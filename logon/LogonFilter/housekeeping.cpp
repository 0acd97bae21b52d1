#include "logon/LogonFilter/housekeeping.h"

#include "base/files.h"
#include "base/security.h"
#include "base/text.h"
#include "hostutil/fbwf.h"
#include "hostutil/files.h"
#include "hostutil/process.h"
#include "hostutil/system.h"
#include "logon/common/plugin_files.h"
#include "logon/common/provider_registry.h"

namespace vemo::logon {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

constexpr Place kFinalRebootMarker{L"part_upd_final_reboot_ini", L"CONFIG", LR"(\part_upd_final_reboot.ini)"};
constexpr Place kFirstRunFlag{L"CpFilterFirstRunDone_ini", L"RAMDRIVE", LR"(Logon\CpFilterFirstRunDone.ini)"};
constexpr Place kLogonFolder{L"z_logon_folder", L"RAMDRIVE", L"Logon"};
constexpr Place kLogFile{L"xplog_txt", L"VEMO", LR"(\upd\xplog.txt)"};
constexpr wchar_t kOlderMeasuredLog[] = LR"(C:\VEMO\upd\xplog.txt)";

constexpr ULONGLONG kLogLimit = 2 * 1024 * 1024;
constexpr DWORD kOrderlyRestartMs = 15'000;

void restart() {
    winsys_exit_windows(EWX_REBOOT);
    Sleep(kOrderlyRestartMs);
    winsys_hard_reboot();
}

std::optional<std::wstring> system_drive() { return environment_variable(L"SYSTEMDRIVE"); }

bool is_being_debugged() {
    const std::optional<RegValue> debug = read_value(HKEY_LOCAL_MACHINE, kProductKey, L"debug");
    return debug && debug->bytes.size() <= sizeof(DWORD);
}

// A missing log is made anew too. One that another program merely has open is left alone.
bool needs_new_log(const std::wstring& path) {
    const UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return GetLastError() != ERROR_SHARING_VIOLATION;
    LARGE_INTEGER size{};
    return GetFileSizeEx(file.get(), &size) && static_cast<ULONGLONG>(size.QuadPart) > kLogLimit;
}

void commit_software_hive(const std::wstring& drive) {
    for (const wchar_t* file : {L"SOFTWARE", L"SOFTWARE.log"}) {
        const std::wstring command = format(LR"(fbwfmgr /commit %s \Windows\System32\config\%s)", drive.c_str(), file);
        xp_sysexec_block(command.c_str(), 0);
    }
}

}  // namespace

void finish_update() {
    const std::wstring marker = kFinalRebootMarker.path();
    if (!xpFileExists(marker.c_str())) return;
    if (!xpDeleteFile(marker.c_str())) kLog.error(L"Can not delte file: %s", marker);
    restart();
}

void removeWebConnectFiles() {
    const std::optional<std::wstring> drive = system_drive();
    if (!drive) return;
    const std::wstring file = *drive + LR"(\Program Files\Ericom Software\PowerTerm WebConnect 5.6\PtStart.ini)";
    if (xpFileExists(file.c_str()) && !xpDeleteFile(file.c_str())) kLog.error(L"Unable to delete file %s", file);
    xpRemoveDirectory((*drive + LR"(\WebConnect)").c_str());
}

void trimLogFile() {
    const std::wstring log = kLogFile.path();
    // On older systems the log is measured at the installation's own place, wherever the configuration puts it.
    const std::wstring measured = isOsWindows7OrAbove() ? log : kOlderMeasuredLog;
    if (is_being_debugged() || !needs_new_log(measured)) return;
    // Emptying keeps the list of a log that is there; one that we make gets the log's list, which lets Users append.
    {
        SecurityAttributes access(kLogFileAccess);
        const UniqueHandle made(CreateFileW(log.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                            access ? access.get() : nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
    }
    create_empty_text_file(log);
}

void restart_on_first_run() {
    if (xpFileExists(kFirstRunFlag.path().c_str())) return;
    const std::optional<std::wstring> drive = system_drive();
    if (!drive) {
        kLog.error(L"Can not expand the system variable %%SYSTEMDRIVE%% ");
        return;
    }
    if (fbwf_volume_open(drive->c_str()) == 1) commit_software_hive(*drive);
    restart();
}

void createLogonFolder() {
    const std::wstring folder = kLogonFolder.path();
    // The flag says that this boot has seen the filter, so none but the administrators may make it.
    const bool made_before = is_folder(folder);
    if (!create_product_folder(folder)) {
        kLog.error(L"Can not create directory %s", folder);
    } else if (!made_before) {
        create_empty_text_file(kFirstRunFlag.path());
    }
}

}  // namespace vemo::logon
