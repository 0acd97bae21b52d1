#include "devservices/bootprepd/startup.h"

#include <process.h>

#include "base/boundary.h"
#include "base/command_line.h"
#include "base/files.h"
#include "base/registry.h"
#include "base/security.h"
#include "devservices/bootprepd/flows.h"
#include "devservices/bootprepd/graphics.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/maintenance.h"
#include "devservices/bootprepd/markers.h"
#include "devservices/bootprepd/pipe.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"
#include "devservices/bootprepd/watcher.h"

namespace bootprep {
namespace {

constexpr DWORD kMarkerPollMs = 500;
constexpr DWORD kControlPollMs = 1000;
constexpr DWORD kThreadEndMs = 2000;
constexpr wchar_t kWinlogonKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

bool marker_exists(const wchar_t* key) { return vemo::is_file(vemo::path_of(key)); }

template <unsigned (*body)()> unsigned __stdcall thread_entry(void*) {
    return vemo::guarded(1u, [] { return body(); });
}

template <unsigned (*body)()> vemo::UniqueHandle start_thread() {
    return vemo::UniqueHandle(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, thread_entry<body>, nullptr, 0, nullptr)));
}

void wait_for_system_information() {
    while (!vemo::is_file(system_information_marker())) pause(kMarkerPollMs);
}

void prepare_agent_product() {
    if (!isOPX()) return;
    const std::wstring first_boot = vemo::path_of(L"firstboot_ini");
    if (vemo::is_file(first_boot)) {
        back_up_and_set_disable_cad();
        run_command(vemo::quote_argument(vemo::path_of(L"vemo_tc_cert_generator_exe"), vemo::Quotes::always) + L" " +
                    vemo::quote_argument(vemo::path_of(L"tc_cert_conf"), vemo::Quotes::always));
        if (!DeleteFileW(first_boot.c_str()))
            kLog.error(L"DeleteFile %s failed! Lasterror: %i", first_boot, static_cast<int>(GetLastError()));
    } else if (disable_cad_backed_up()) {
        restore_disable_cad();
    }
}

template <void (*flow)()> void run_flow() {
    const FlowRun running;
    flow();
}

void snapshot() {
    remove_graphics_driver();
    take_snapshot();
}

// Each flow restarts the device; one that comes back lets the sequence go on.
void run_marker_flows() {
    if (vemo::is_file(reset_firmware_marker())) run_flow<reset_firmware>();
    if (marker_exists(L"snapshot_ini")) run_flow<snapshot>();
    if (!isOPX()) {
        if (check_boot_menu() != 0) kLog.error(L"Error: check of bootloader menu failed.");
        if (back_up_setup_definition() != 0) kLog.error(L"Error: couldn't create a backup copy of setup.def.");
    }
    if (marker_exists(L"snapshot2_ini")) run_flow<finish_snapshot>();
    if (marker_exists(L"newfw_ini")) run_flow<start_new_firmware>();
    if (marker_exists(L"e_data_firstprep_ini")) run_flow<prepare_first_boot>();
}

void apply_system_configuration() {
    set_boot_run(true);
    run_hostcfg();
    set_boot_run(false);
}

// The domain tool owns the markers and deletes them itself.
void change_domain_participation() {
    for (const wchar_t* marker : {L"join_domain_ini", L"leave_domain_ini", L"reset_domain_ini"}) {
        if (!marker_exists(marker)) continue;
        if (vemo::write_text(HKEY_LOCAL_MACHINE, kWinlogonKey, L"AutoAdminLogon", L"0", vemo::RegView::x64))
            kLog.error(L"Cannot remove autoadminlogon for domain participation");
        if (vemo::write_text(HKEY_LOCAL_MACHINE, kWinlogonKey, L"DefaultUserName", L"", vemo::RegView::x64))
            kLog.error(L"Cannot remove default username for domain participation");
        start_tool(L"domain_exe");
    }
}

// Folders that SYSTEM makes are the administrators', wherever they are; the RAM drive's root may be open to users.
void make_product_folder(const wchar_t* key) {
    const std::wstring folder = vemo::path_of(key);
    if (!vemo::create_product_folder(folder))
        kLog.error(L"Cannot make the folder %s (code %lu)", folder, GetLastError());
}

void announce_running() {
    make_product_folder(L"z_states_path");
    if (!vemo::create_marker(vemo::path_of(L"bootprepd_running_ini")))
        kLog.error(L"Cannot create bootprepd status file");
}

void boot(vemo::UniqueHandle& pipe) {
    wait_for_system_information();
    prepare_agent_product();
    run_marker_flows();
    make_product_folder(L"e_data_vmo");
    make_product_folder(L"z_sessprepd_folder");
    apply_system_configuration();
    change_domain_participation();
    announce_running();
    pipe = start_thread<serve_pipe>();
    for (;;) pause(kControlPollMs);
}

}  // namespace

void run_startup_sequence(icservice_desc* record) {
    watch_controls(record);
    vemo::UniqueHandle watcher = start_thread<watch_addresses>();
    if (!watcher)
        kLog.error(L"Could not create IPChangeListener Thread! LastError: %i", static_cast<int>(GetLastError()));
    vemo::UniqueHandle pipe;
    try {
        boot(pipe);
    } catch (const Stopping&) {
    }
    SetEvent(stop_event());
    for (const vemo::UniqueHandle* thread : {&watcher, &pipe}) {
        if (*thread) WaitForSingleObject(thread->get(), kThreadEndMs);
    }
}

}  // namespace bootprep
