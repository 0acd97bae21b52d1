// The settings reset: the data drives formatted, both profiles emptied, the system information kept, the local
// accounts' passwords reset and the initial host name back.
#include <cerrno>

#include "base/files.h"
#include "base/handles.h"
#include "base/security.h"
#include "devservices/bootprepd/flows.h"
#include "devservices/bootprepd/host_name.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/passwords.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"
#include "hostutil/fbwf.h"
#include "hostutil/files.h"
#include "hostutil/process.h"
#include "hostutil/service_control.h"
#include "hostutil/service_host.h"

namespace bootprep {
namespace {

constexpr wchar_t kStoreService[] = L"cfgstored";
constexpr int kTries = 50;
constexpr DWORD kTryPauseMs = 1000;
constexpr int kStoreStartPolls = 10;
constexpr int kStoreStartTries = 10;
constexpr DWORD kStoreEndMs = 10'000;
constexpr int kFilterUnprotected = 0;

// Ending the store's process counts as a failure of its service, which the service manager would answer by
// starting it again a minute later, while the reset may still run: that store would write the old settings back.
// So its restart waits until the reset starts it. Services that depend on the store keep it from being stopped.
void hold_store_recovery() {
    const vemo::UniqueService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const vemo::UniqueService store(manager ? OpenServiceW(manager.get(), kStoreService, SERVICE_CHANGE_CONFIG)
                                            : nullptr);
    // No actions, given as an empty list rather than none, removes those that there are.
    SC_ACTION none{};
    SERVICE_FAILURE_ACTIONSW actions{.cActions = 0, .lpsaActions = &none};
    if (!store || !ChangeServiceConfig2W(store.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &actions))
        kLog.error(L"Cannot hold the restart of the setup store (code %lu)", GetLastError());
}

// The running store holds the settings in memory and would write them back at its next commit. The profiles are
// emptied only once it has ended.
void end_store() {
    hold_store_recovery();
    const int id = winsys_get_process_by_name(L"cfgstored.exe");
    if (id <= 0) return;
    const vemo::UniqueHandle store(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
    if (!store || !TerminateProcess(store.get(), 0) || WaitForSingleObject(store.get(), kStoreEndMs) != WAIT_OBJECT_0)
        kLog.error(L"Cannot end the setup store (code %lu)", GetLastError());
}

// The service manager refuses the start until it has seen the ended process go.
void start_store() {
    icservice_add_failure_action(kStoreService);
    for (int attempt = 1; service_ctrl(kStoreService, SERVICE_CTRL_START) != 0; ++attempt) {
        if (attempt == kStoreStartTries) {
            kLog.error(L"Cannot start the setup store (code %d)", errno);
            return;
        }
        pause(kTryPauseMs);
    }
    service_wait_time_for_state(kStoreService, SERVICE_RUNNING, kStoreStartPolls);
}

// xcopy asks whether a missing target is a file or a folder, and would wait for an answer for ever.
void keep_system_information() {
    const std::wstring facts = vemo::path_of(L"machinefacts_ini"), folder = vemo::path_of(L"c_temp_folder");
    vemo::create_folders(folder);
    if (!xpSecureCopy(facts.c_str(), folder.c_str(), kTries, kTryPauseMs))
        kLog.error(L"Could not temporary backup machinefacts.ini!");
}

void format_data_drives() {
    run_until_success(tool_command(L"format_com", {L"e:", L"/FS:NTFS", L"/V:CONFIG", L"/C", L"/y", L"/x"}), kTries,
                      kTryPauseMs,
                      [](const std::wstring&, int run, int) { kLog.error(L"Formating e: failed! try: %i", run); });
    run_until_success(tool_command(L"format_com", {L"f:", L"/FS:NTFS", L"/V:USER", L"/C", L"/q", L"/y", L"/x"}), kTries,
                      kTryPauseMs,
                      [](const std::wstring&, int run, int) { kLog.error(L"Formating f: failed! try: %i", run); });
}

// The new volume's root lets every user add and change files; the data folder has the product's access list, and
// what is made inside inherits it.
void create_data_folders() {
    const std::wstring data = vemo::path_of(L"e_data_path");
    if (!vemo::create_product_folder(data))
        kLog.error(L"CreateDirectory %s failed! GetLastError(): %i", data, static_cast<int>(GetLastError()));
    const std::wstring inner = vemo::path_of(L"e_data_vmo");
    if (!CreateDirectoryW(inner.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        kLog.error(L"CreateDirectory %s failed! GetLastError(): %i", inner, static_cast<int>(GetLastError()));
}

void empty_profiles() {
    for (const wchar_t* key : {L"setup_ini", L"group_ini"}) {
        const std::wstring profile = vemo::path_of(key);
        for (int attempt = 0; attempt < kTries; ++attempt) {
            const vemo::UniqueHandle file(xpCreateFile(profile.c_str(), XP_FILE_CREATE));
            if (file) break;
            kLog.error(L"xpCreateFile %s has failed. GetLastError(): %i", profile, static_cast<int>(GetLastError()));
            if (attempt + 1 < kTries) pause(kTryPauseMs);
        }
    }
}

void restore_system_information() {
    const std::wstring kept = vemo::path_of(L"C_Temp_machinefacts_ini");
    if (!xpSecureCopy(kept.c_str(), vemo::path_of(L"e_data_path").c_str(), kTries, kTryPauseMs))
        kLog.error(L"Could not restore %s!", kept);
    DeleteFileW(kept.c_str());
}

// Each password is one argument of its own, and never reaches the log. Without one the account keeps the password
// it has.
void reset_account_passwords() {
    for (const ResetAccount& account : kResetAccounts) {
        const std::optional<std::wstring> password = reset_password(account);
        if (!password) {
            kLog.warning(L"No reset password is provided for the account %s; it keeps its password", account.account);
            continue;
        }
        run_secret_command(windows_command(L"net.exe", {L"user", account.account, *password}),
                           windows_command(L"net.exe", {L"user", account.account}));
    }
}

void keep_account_database() {
    for (const wchar_t* file : {L"\\WINDOWS\\system32\\config\\SAM", L"\\WINDOWS\\system32\\config\\SAM.LOG"})
        run_command(windows_command(L"fbwfmgr.exe", {L"/commit", L"c:", file}));
}

void arrange_write_filter() {
    const bool unprotected = fbwf_volume_open(L"C:") == kFilterUnprotected;
    reset_account_passwords();
    if (unprotected) {
        fbwf_volume_enable();
    } else {
        keep_account_database();
    }
    const std::wstring record = tool_command(L"wincfgclient_exe", {L"setparam", L"system.fbwf.enablefbwf", L"true"});
    run_until_success(record, kTries, kTryPauseMs, [](const std::wstring&, int run, int exit_code) {
        kLog.error(L"%s setparam system.fbwf.enablefbwf true failed! try: %i ret: %i",
                   vemo::path_of(L"wincfgclient_exe"), run, exit_code);
    });
}

}  // namespace

void reset_settings() {
    end_store();
    keep_system_information();
    format_data_drives();
    create_data_folders();
    empty_profiles();
    start_store();
    restore_system_information();
    run_tool(L"screenprobe_exe");
    arrange_write_filter();
    run_tool(L"vemo_tc_cert_generator_exe", {vemo::path_of(L"tc_cert_conf")});
    run_tool(L"MachineFacts_exe");
    restore_initial_host_name();
}

}  // namespace bootprep
