// devctl: installs, reports, enables, disables, restarts and removes one device, records whether it is present and
// where it sits, and rescans the hardware.
#include <windows.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"
#include "base/registry.h"
#include "base/text.h"
#include "devservices/devctl/devices.h"
#include "devservices/devctl/drivers.h"
#include "devservices/devctl/options.h"
#include "devservices/devctl/presence_tag.h"
#include "hostutil/convenience.h"
#include "hostutil/system.h"

namespace devservices {
namespace {

constexpr const char* kUsage[] = {
    "Usage: devctl.exe <command> [<inf-path>] [<hardware-id> | <@device-instance-id>] [<tag-name> for command 7] "
    "[optional <output-mode>] [optional <autoreboot>]",
    "where <commmand> is: 0 install driver: requires *.inf and HWID",
    "                     1 update driver: requires *.inf",
    "                     2 get device status: requires HWID or DIID",
    "                     3 enable device: requires HWID or DIID",
    "                     4 disable device: requires HWID or DIID",
    "                     5 restart device: requires HWID or DIID",
    "                     6 remove device: requires HWID or DIID",
    "                     7 check if device is present and write this information to machinefacts.ini on the config "
    "drive: requires HWID or DIID and tag-name, prefer HWID (use DIID if no HWID exists)",
    "                     8 get device location: requires HWID or DIID; writes the location under the given HWID or "
    "DIID int the registry(HKEY_LOCAL_MACHINE\\SYSTEM\\VEMO\\HWInfo)",
    "                     9 rescan hardware devices",
    "where <output-mode> is: s silence mode: no messages will be prompt",
    "                        e eventlog mode: in addition all messages will be logged to the event log",
    "                        b silence and eventlog mode: no messages will be prompt, all messages will be logged to "
    "the "
    "event log",
    "where <autoreboot> is: r enable autoreboot: the system will automatically reboot if it is necessary",
    "Example: devctl.exe 1 C:\\WINDOWS\\inf\\example.inf \"PCI\\VEN_0815&DEV_4711\"",
    "Example: devctl.exe 2 \"@ROOT\\LEGACY_TCPIP\\0000\"",
    "Note: If you use the DIID you must add prefix @.",
    "Note: The HWID and DIID must be in \"\".\n",
    "!!!The system will automatically restart if it is necessary!!!",
};

// The registry files that must outlive the write filter's overlay before the restart.
constexpr const wchar_t* kHivesToCommit[] = {L"system", L"system.log", L"software", L"software.log"};

void print_usage() {
    for (const char* line : kUsage) std::printf("%s\n", line);
}

// Unsigned drivers install without a question.
LSTATUS allow_unsigned_drivers(const Reporter& reporter) {
    const vemo::UniqueKey key =
        vemo::open_key(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Driver Signing", KEY_SET_VALUE);
    const LSTATUS result = key ? vemo::write_value(key.get(), L"Policy", {REG_BINARY, std::string(1, '\0')})
                               : static_cast<LSTATUS>(GetLastError());
    if (result != ERROR_SUCCESS) {
        reporter.note("Error: Unable to disable windows driver logotest",
                      "Error: Unable to disable windows driver logotest\n");
    }
    return result;
}

void reboot_now() {
    for (const wchar_t* hive : kHivesToCommit) {
        vemo::run_process(
            vemo::command_line(L"fbwfmgr", {L"/commit", L"c:", std::wstring(L"\\WINDOWS\\system32\\config\\") + hive}));
    }
    winsys_set_privilege("SeShutdownPrivilege");
    InitiateSystemShutdownW(nullptr, nullptr, 0, TRUE, TRUE);
}

std::wstring system_facts_path() {
    const bool on_e = vemo::data_drive_is_e();
    if (isOsWindows7OrAbove()) return vemo::path_of(on_e ? L"machinefacts_ini" : L"d_data_machinefacts_ini");
    return on_e ? L"E:\\data\\machinefacts.ini" : L"D:\\data\\machinefacts.ini";
}

int write_presence_tag(const RunState& state, const Reporter& reporter) {
    const std::string tag = state.tag_name ? vemo::to_ansi(*state.tag_name) : "";
    if (!is_valid_tag_name(tag)) {
        reporter.fail("Error: You must enter a valid xml tag for this command",
                      "Error: You must enter a valid xml tag for this command\n");
        return -1;
    }
    const Lookup lookup = find_device(state.target.value_or(L""), Among::present_devices, reporter);
    if (lookup.result != 0) return -1;
    const bool present = lookup.device.has_value();
    if (present) {
        const std::string text = vemo::format("Device found: %s\n", vemo::to_ansi(*state.target).c_str());
        reporter.fail(text, text);
    }

    const std::wstring path = system_facts_path();
    const std::string shown = vemo::to_ansi(path);
    const auto text = vemo::read_file(path);
    if (!text || text->empty()) {
        const std::string warning =
            vemo::format(text ? "Warning: File %s is empty" : "Warning: Unable to open %s", shown.c_str());
        reporter.note(warning, warning);
        return -1;
    }
    const auto tagged = with_presence_tag(*text, tag, present);
    if (!tagged || !vemo::replace_file(path, *tagged)) {
        reporter.fail(vemo::format("Error: Can not write the tag to %s", shown.c_str()));
        return -1;
    }
    return present ? 1 : 0;
}

// The lookup's result when the device is not there, else what the operation gives.
template <class Operation> int on_device(const RunState& state, const Reporter& reporter, Operation operation) {
    const Lookup lookup = find_device(state.target.value_or(L""), Among::all_devices, reporter);
    if (!lookup.device) return lookup.result;
    introduce(*lookup.device, *state.target, reporter);
    return operation(*lookup.device);
}

int report_install_of(const RunState& state, const Reporter& reporter) {
    return on_device(state, reporter, [&](const FoundDevice& device) { return report_install(device, reporter); });
}

int carry_out(RunState& state, const Reporter& reporter, LSTATUS signing) {
    switch (state.command) {
        case Command::install: {
            if (!state.target || state.target->empty()) {
                reporter.always("Error: A hardware id is needed to create a device");
                return -1;
            }
            const int installed = install_driver(state.inf_path.value_or(L""), *state.target, reporter);
            return installed != 0 ? installed : report_install_of(state, reporter);
        }
        case Command::update: {
            if (!state.target && state.inf_path) {
                const InfSearch search = find_hardware_id(*state.inf_path, reporter);
                if (search.result != 0) return search.result;
                if (!search.hardware_id) {
                    reporter.fail(vemo::format("Error: No present device has a hardware id of %s",
                                               vemo::to_ansi(*state.inf_path).c_str()));
                    return -1;
                }
                state.target = search.hardware_id;
            }
            const int updated = update_driver(state.inf_path, state.target, reporter);
            return updated != 0 ? updated : report_install_of(state, reporter);
        }
        case Command::status:
            return on_device(state, reporter,
                             [&](const FoundDevice& device) { return report_status(device, reporter); });
        case Command::enable:
        case Command::disable:
        case Command::restart: {
            const auto change = state.command == Command::enable    ? StateChange::enable
                                : state.command == Command::disable ? StateChange::disable
                                                                    : StateChange::restart;
            return on_device(state, reporter,
                             [&](const FoundDevice& device) { return change_state(device, change, reporter); });
        }
        case Command::remove:
            return on_device(state, reporter,
                             [&](const FoundDevice& device) { return remove_device(device, reporter); });
        case Command::presence:
            return write_presence_tag(state, reporter);
        case Command::location:
            return on_device(state, reporter, [&](const FoundDevice& device) {
                const std::wstring& target = *state.target;
                return record_location(device, target.starts_with(L'@') ? target.substr(1) : target, reporter);
            });
        case Command::rescan:
            return rescan_hardware(reporter);
        case Command::other:
            break;
    }
    return static_cast<int>(signing);
}

bool may_reboot(Command command) {
    switch (command) {
        case Command::install:
        case Command::update:
        case Command::enable:
        case Command::disable:
        case Command::restart:
        case Command::remove:
            return true;
        default:
            return false;
    }
}

int run(const std::vector<std::wstring>& arguments) {
    RunState state = parse_arguments(arguments);
    const Reporter reporter(state.silent, state.log);
    const LSTATUS signing = allow_unsigned_drivers(reporter);
    const int result = carry_out(state, reporter, signing);
    if (result == 1 && state.autoreboot && may_reboot(state.command)) reboot_now();
    return result;
}

}  // namespace
}  // namespace devservices

int wmain(int argc, wchar_t* argv[]) try {
    xplogProcessName = "devctl";
    if (argc < 2) {
        devservices::print_usage();
        return 0;
    }
    return devservices::run(std::vector<std::wstring>(argv + 1, argv + argc));
} catch (const std::bad_alloc&) {
    std::puts("Error: Can not allocate the required memory for the device property");
    xplogErrA("Error: Can not allocate the required memory for the device property\n");
    return -1;
}
