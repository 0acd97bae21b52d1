#include "devservices/bootprepd/endings.h"

#include "base/files.h"
#include "base/text.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/maintenance.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"
#include "hostutil/fbwf.h"
#include "hostutil/system.h"
#include "hostutil/wlan.h"

namespace bootprep {
namespace {

constexpr int kFilterUnusable = -1;

void record_write_filter_on() {
    fbwf_volume_enable();
    run_tool(L"wincfgclient_exe", {L"setparam", L"system.fbwf.enablefbwf", L"true"});
}

}  // namespace

void reboot(DWORD delay_ms, BeforeHardReboot extra, DWORD pause_ms) {
    winsys_shutdown(delay_ms, 1);
    if (extra == BeforeHardReboot::remove_wlan_devices) wlan_remove_devices();
    winsys_hard_reboot();
    kLog.error(L"The restart has not come; waiting for the device to go down");
    // Every step of the flow is done, so a stop may end the wait.
    for (;;) pause_or_stop(pause_ms);
}

std::optional<std::string> take_write_filter_marker() {
    const std::wstring marker = vemo::path_of(L"fbwf_disabled_ini");
    if (!vemo::is_file(marker)) return std::nullopt;
    std::optional<std::string> line = first_line(marker);
    DeleteFileW(marker.c_str());
    return line.value_or("");
}

void restore_write_filter() {
    if (fbwf_volume_open(vemo::path_of(L"fbwf_volume").c_str()) == kFilterUnusable) return;
    const std::optional<std::string> state = take_write_filter_marker();
    if (!state || vemo::equals_nocase(*state, "enable")) record_write_filter_on();
}

}  // namespace bootprep
