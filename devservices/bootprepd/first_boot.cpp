// The first boot of a freshly imaged device: made individual, its user drive formatted, its delivery state recorded.
#include <algorithm>

#include "base/files.h"
#include "cfgstore/client/session.h"
#include "devservices/bootprepd/endings.h"
#include "devservices/bootprepd/flows.h"
#include "devservices/bootprepd/graphics.h"
#include "devservices/bootprepd/host_name.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/maintenance.h"
#include "devservices/bootprepd/tools.h"
#include "hostutil/files.h"

namespace bootprep {
namespace {

constexpr int kFormatRuns = 10;
constexpr int kCopyTries = 50;
constexpr DWORD kCopyPauseMs = 1000;
constexpr std::size_t kValueLimit = 511;

void format_user_drive() {
    const std::wstring command = tool_command(L"format_com", {L"f:", L"/FS:NTFS", L"/V:USER", L"/C", L"/q", L"/y"});
    for (int run = 0; run < kFormatRuns; ++run) {
        if (run_command(command) == 0u) return;
    }
    const std::wstring marker = vemo::path_of(L"noformat_ini");
    if (!vemo::create_marker(marker)) kLog.error(L"Could not create %s\n", marker);
}

// xcopy asks whether a missing target is a file or a folder, and would wait for an answer for ever.
void back_up_version_file() {
    const std::wstring folder = vemo::path_of(L"d_data_backup_path");
    vemo::create_folders(folder);
    if (!xpSecureCopy(vemo::path_of(L"version_ini").c_str(), folder.c_str(), kCopyTries, kCopyPauseMs))
        kLog.error(L"Could not backup version.ini!");
}

// The product version is a setting: it reaches the boot-sector tool as one argument, whatever it holds.
void write_boot_sector(vemo::cfg::Session& store) {
    std::wstring version = store.get(std::wstring(L"product.version")).value_or(L"");
    version.resize(std::min(version.size(), kValueLimit));
    std::vector<std::wstring> arguments = {L"-write0816"};
    if (!version.empty()) arguments.push_back(version);
    run_tool(L"sectorkit_exe", arguments);
}

}  // namespace

void prepare_first_boot() {
    set_intelppm_start_type();
    run_tool(L"vemo_tc_cert_generator_exe", {vemo::path_of(L"tc_cert_conf")});
    vemo::cfg::Session store;
    if (!store) kLog.error(L"Cannot getsetup_open(&gs, GETSETUP_MODE_READONLY) errorcode: %d", store.opened().code());
    wait_for_logon_display(AtStop::end_flow);
    set_host_name(SaveAsInitial::yes);
    empty_folder(vemo::path_of(L"e_data_vmo"));
    format_user_drive();
    DeleteFileW(vemo::path_of(L"e_data_firstprep_ini").c_str());
    run_tool(L"screenprobe_exe");
    back_up_version_file();
    run_tool(L"stampsave_exe");
    write_boot_sector(store);
    store.close();
    restore_write_filter();
    run_tool(L"MachineFacts_exe");
    install_graphics_driver();
    reboot(30000, BeforeHardReboot::remove_wlan_devices, 90000);
}

}  // namespace bootprep
