// edidread: writes the monitor report of the first two monitors from their EDID in the registry, and keeps each
// monitor's raw base block beside it.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <optional>
#include <string>

#include "base/encoding.h"
#include "base/files.h"
#include "base/registry.h"
#include "base/text.h"
#include "devservices/edidread/edid.h"
#include "devservices/edidread/manufacturers.h"
#include "hostutil/convenience.h"

namespace devservices {
namespace {

constexpr vemo::Log kLog{L"edidread"};
constexpr int kMonitors = 2;
constexpr wchar_t kMonitorList[] = L"SYSTEM\\CurrentControlSet\\services\\monitor\\Enum";

std::optional<std::string> read_edid(int number) {
    const auto instance = vemo::read_text(HKEY_LOCAL_MACHINE, kMonitorList, std::to_wstring(number));
    if (!instance) return std::nullopt;
    const auto edid = vemo::read_value(
        HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Enum\\" + *instance + L"\\Device Parameters", L"EDID");
    if (!edid) {
        kLog.error(L"Could not get EDID data for monitor: %s!", *instance);
        return std::nullopt;
    }
    return edid->bytes;
}

bool passes(EdidCheck check) {
    switch (check) {
        case EdidCheck::passed:
            return true;
        case EdidCheck::too_short:
            kLog.error(L"EDID shorter than %d bytes. Probably not an edid", int{kEdidBlockSize});
            break;
        case EdidCheck::checksum:
            kLog.error(L"Checksum failed!");
            break;
        case EdidCheck::header:
            kLog.error(L"Header incorrect. Probably not an edid");
            break;
    }
    return false;
}

int write_monitor_report() {
    const std::wstring report_path = vemo::path_of(L"monitor_ini");
    std::string report;
    bool any_read = false;
    int result = 0;
    for (int number = 0; number < kMonitors; ++number) {
        // A block from a monitor that is gone, or that we refuse, must not pass for the current one.
        const std::wstring raw_path =
            vemo::join_path(vemo::path_of(L"e_data_path"), vemo::format(L"edid%i.bin", number));
        const auto edid = read_edid(number);
        const bool passed = edid && passes(check_edid(*edid));
        if (edid) any_read = true, result = passed ? 0 : -1;
        if (!passed) {
            vemo::remove_file(raw_path);
            continue;
        }
        const std::string_view block = std::string_view(*edid).substr(0, kEdidBlockSize);
        const MonitorInfo monitor = decode_edid(block);
        report += report_elements(number, monitor, manufacturer_name(monitor.vendor_id));
        if (!vemo::replace_file(raw_path, block)) kLog.debug(L"Could not write %s", raw_path);
    }
    if (!any_read) {
        vemo::remove_file(report_path);
    } else if (!vemo::replace_file(report_path, vemo::to_ansi(vemo::from_utf8(report)))) {
        kLog.error(L"Could not write %s", report_path);
    }
    return result;
}

}  // namespace
}  // namespace devservices

int wmain() {
    int count = 0;
    const vemo::LocalPtr<wchar_t*> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments) {
        std::fputs("CommandLineToArgvW failed\n", stdout);
        return -1;
    }
    return devservices::write_monitor_report();
}
