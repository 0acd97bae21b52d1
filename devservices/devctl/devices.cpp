#include "devservices/devctl/devices.h"

#include <cfgmgr32.h>

#include "base/encoding.h"
#include "base/registry.h"
#include "base/text.h"
#include "devservices/devctl/device_ids.h"
#include "hostutil/system.h"

namespace devservices {
namespace {

constexpr int kPresentSetTries = 8;
constexpr DWORD kPresentSetPauseMs = 1000;
constexpr wchar_t kLocationKey[] = L"SYSTEM\\VEMO\\HWInfo";

std::string ansi(const std::wstring& text) { return vemo::to_ansi(text); }

// A property; a failure other than its absence is reported.
std::optional<vemo::RegValue> read_property(const vemo::DeviceEntry& device, DWORD which, const Reporter& reporter) {
    bool copying = false;
    auto value = device.property(which, &copying);
    if (!value && GetLastError() != ERROR_INVALID_DATA)
        reporter.fail(copying ? "Error: Can not copy device property" : "Error: Unable to get the device property");
    return value;
}

std::optional<std::wstring> text_property(const vemo::DeviceEntry& device, DWORD which, const Reporter& reporter) {
    const auto value = read_property(device, which, reporter);
    if (!value) return std::nullopt;
    return value->text();
}

vemo::UniqueDeviceSet all_devices(Among among) {
    if (among == Among::all_devices)
        return vemo::UniqueDeviceSet(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
    // Devices that have just arrived can keep the set from being made for a moment.
    for (int attempt = 1;; ++attempt) {
        vemo::UniqueDeviceSet set(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT));
        if (set || attempt == kPresentSetTries) return set;
        Sleep(kPresentSetPauseMs);
    }
}

// Opening an instance id finds a device that is no longer present too; the present set holds only the others.
bool is_present(const std::wstring& instance_id, const Reporter& reporter) {
    const vemo::UniqueDeviceSet present = all_devices(Among::present_devices);
    if (!present) {
        reporter.fail("Error: Can not get a set of all present devices");
        return false;
    }
    std::vector<std::optional<std::wstring>> ids;
    for (const vemo::DeviceEntry& entry : vemo::devices_of(present)) ids.push_back(entry.instance_id());
    return is_listed(ids, instance_id);
}

Lookup by_instance_id(const std::wstring& instance_id, Among among, const Reporter& reporter) {
    vemo::UniqueDeviceSet set(SetupDiCreateDeviceInfoList(nullptr, nullptr));
    if (!set) {
        const DWORD error = GetLastError();
        reporter.fail("Error: Can not create an empty device set");
        return {static_cast<int>(error)};
    }
    vemo::DeviceEntry entry{set.get()};
    if (!SetupDiOpenDeviceInfoW(set.get(), instance_id.c_str(), nullptr, 0, &entry.data)) {
        reporter.fail("Error: Can not add device instance id");
        return {};
    }
    const auto id = entry.instance_id();
    if (!id) reporter.fail("Error: Unable to get the size of the device id");
    if (!id || !vemo::equals_nocase(*id, instance_id)) return {};
    if (among == Among::present_devices && !is_present(instance_id, reporter)) return {};
    return {0, FoundDevice{std::move(set), entry}};
}

Lookup by_hardware_id(const std::wstring& hardware_id, Among among, const Reporter& reporter) {
    vemo::UniqueDeviceSet set = all_devices(among);
    if (!set) {
        const DWORD error = GetLastError();
        reporter.fail(among == Among::all_devices ? "Error: Can not get a set of all devices"
                                                  : "Error: Can not get a set of all present devices");
        return {static_cast<int>(error)};
    }
    for (const vemo::DeviceEntry& entry : vemo::devices_of(set)) {
        const auto ids = read_property(entry, SPDRP_HARDWAREID, reporter);
        if (!ids) continue;
        if (hardware_ids_match(ids->texts(), hardware_id)) return {0, FoundDevice{std::move(set), entry}};
    }
    return {};
}

// What an operation that worked tells: that a restart is due, or that it is done.
struct Outcome {
    const char* restart;
    std::string done;
    std::string done_logged;
};

// 1 when the device waits for a restart, 0 when not, or the error that kept us from knowing.
int conclude(const FoundDevice& device, const Outcome& outcome, const Reporter& reporter) {
    SP_DEVINSTALL_PARAMS_W parameters{sizeof parameters};
    if (!SetupDiGetDeviceInstallParamsW(device.set.get(), &device.entry.data, &parameters)) {
        const DWORD error = GetLastError();
        reporter.fail("Error: Unable to get device install parameters",
                      "Error: Unable to get device install parameters\n");
        return error ? static_cast<int>(error) : -1;
    }
    if (parameters.Flags & (DI_NEEDREBOOT | DI_NEEDRESTART)) {
        reporter.note(outcome.restart, std::string(outcome.restart) + "\n");
        return 1;
    }
    reporter.note(outcome.done, outcome.done_logged);
    return 0;
}

bool call_class_installer(const FoundDevice& device, DI_FUNCTION function, SP_CLASSINSTALL_HEADER& header, DWORD size) {
    header = {sizeof header, function};
    return SetupDiSetClassInstallParamsW(device.set.get(), &device.entry.data, &header, size) &&
           SetupDiCallClassInstaller(function, device.set.get(), &device.entry.data);
}

bool property_change(const FoundDevice& device, DWORD change, DWORD scope) {
    SP_PROPCHANGE_PARAMS parameters{};
    parameters.StateChange = change;
    parameters.Scope = scope;
    return call_class_installer(device, DIF_PROPERTYCHANGE, parameters.ClassInstallHeader, sizeof parameters);
}

struct StateTexts {
    const char* done;
    const char* failed;
};

StateTexts texts_of(StateChange change) {
    switch (change) {
        case StateChange::enable:
            return {"Device successfully enabled", "Unable to enable device"};
        case StateChange::disable:
            return {"Device successfully disabled", "Unable to disable device"};
        case StateChange::restart:
            return {"Device successfully restarted", "Unable to restart device"};
    }
    return {"", "No supported function"};
}

}  // namespace

Lookup find_device(const std::wstring& target, Among among, const Reporter& reporter) {
    if (target.empty()) {
        reporter.fail("Error: No hardware id or device instance id was given");
        return {-1};
    }
    Lookup lookup = target.starts_with(L'@') ? by_instance_id(target.substr(1), among, reporter)
                                             : by_hardware_id(target, among, reporter);
    if (lookup.result == 0 && !lookup.device) {
        const std::string text = vemo::format("Device not found: %s\n", ansi(target).c_str());
        reporter.fail(text, text);
    }
    return lookup;
}

void introduce(const FoundDevice& device, const std::wstring& target, const Reporter& reporter) {
    if (reporter.silent() && !reporter.logs()) return;
    const auto name = text_property(device.entry, SPDRP_DEVICEDESC, reporter);
    const std::string text = name ? vemo::format("\n%s\nName: %s\n", ansi(target).c_str(), ansi(*name).c_str())
                                  : vemo::format("\n%s\n", ansi(target).c_str());
    reporter.note(text, text);
}

int report_status(const FoundDevice& device, const Reporter& reporter) {
    ULONG status = 0, problem = 0;
    if (CM_Get_DevNode_Status(&status, &problem, device.entry.data.DevInst, 0) != CR_SUCCESS) {
        reporter.fail("Error: Unable to resolve the status of the device",
                      "Error: Unable to resolve the status of the device\n");
        return -1;
    }
    if ((status & DN_HAS_PROBLEM) && problem == CM_PROB_DISABLED) {
        reporter.note("Device is disabled.", "Device is disabled.\n");
        return 2;
    }
    bool problem_told = false;
    if (status & DN_HAS_PROBLEM) {
        const std::string text = vemo::format("Device has a problem: %02lu.\n", problem);
        reporter.note(text, text);
        problem_told = true;
    }
    if (status & DN_PRIVATE_PROBLEM) {
        reporter.note("Device has a problem reported by the driver.", "Device has a problem reported by the driver.\n");
        problem_told = true;
    }
    if (status & DN_STARTED) {
        reporter.note("Driver is running.", "Driver is running.\n");
        return 1;
    }
    if (!problem_told) reporter.note("Device is currently stopped.", "Device is currently stopped.\n");
    return 0;
}

int change_state(const FoundDevice& device, StateChange change, const Reporter& reporter) {
    const StateTexts texts = texts_of(change);
    // Enabling in every hardware profile first lets the enabling in the current one take.
    if (change == StateChange::enable) property_change(device, DICS_ENABLE, DICS_FLAG_GLOBAL);
    if (!property_change(device, static_cast<DWORD>(change), DICS_FLAG_CONFIGSPECIFIC)) {
        const DWORD error = GetLastError();
        const std::string text = vemo::format("Error: %s\n", texts.failed);
        reporter.fail(text, text);
        return error ? static_cast<int>(error) : -1;
    }
    const std::string done = texts.done;
    return conclude(device, {"To finish the requested operation, the system must be rebooted", done, done + "\n"},
                    reporter);
}

int remove_device(const FoundDevice& device, const Reporter& reporter) {
    SP_REMOVEDEVICE_PARAMS parameters{};
    parameters.ClassInstallHeader = {sizeof parameters.ClassInstallHeader, DIF_REMOVE};
    parameters.Scope = DI_REMOVEDEVICE_GLOBAL;
    // The parameters only confirm what the installer does without them: a removal from every hardware profile.
    SetupDiSetClassInstallParamsW(device.set.get(), &device.entry.data, &parameters.ClassInstallHeader,
                                  sizeof parameters);
    if (!SetupDiCallClassInstaller(DIF_REMOVE, device.set.get(), &device.entry.data)) {
        const DWORD error = GetLastError();
        reporter.fail("Error: Unable to remove device", "Error: Unable to remove device\n");
        return error ? static_cast<int>(error) : -1;
    }
    // Some installers take the removed device out of the set at once; then nothing waits for a restart.
    const bool gone = !device.entry.instance_id();
    const Outcome outcome{"To finish the remove of the device, the system must be rebooted",
                          "Device successfully removed", "Device succesfully removed\n"};
    if (!gone) return conclude(device, outcome, reporter);
    reporter.note(outcome.done, outcome.done_logged);
    return 0;
}

int report_install(const FoundDevice& device, const Reporter& reporter) {
    return conclude(device,
                    {"To finish the installation/update of the device, the system must be rebooted",
                     "Device successfully installed/updated", "Device succesfully installed/updated\n"},
                    reporter);
}

int record_location(const FoundDevice& device, const std::wstring& name, const Reporter& reporter) {
    const auto location = device.entry.property(SPDRP_LOCATION_INFORMATION);
    if (!location && GetLastError() != ERROR_INVALID_DATA) {
        reporter.fail("Error: Unable to get the device property");
        return -1;
    }
    if (!location) {
        const std::string text = vemo::format("\n%s\n", ansi(name).c_str());
        reporter.note(text, text);
        return 1;
    }
    if (const LSTATUS error = vemo::write_text(HKEY_LOCAL_MACHINE, kLocationKey, name, location->text())) {
        reporter.fail(vemo::format("Error: Can not write the location to %ls (code %ld)", kLocationKey, error));
        return -1;
    }
    const std::string text = vemo::format("\n%s\nLocation: %s\n", ansi(name).c_str(), ansi(location->text()).c_str());
    reporter.note(text, text);
    return 2;
}

int rescan_hardware(const Reporter& reporter) {
    HMACHINE machine = nullptr;
    if (const CONFIGRET result = CM_Connect_MachineW(nullptr, &machine); result != CR_SUCCESS) {
        reporter.fail(vemo::format("Error: Can not reach the configuration manager (code %lu)", result));
        return -1;
    }
    DEVINST root = 0;
    CONFIGRET result = CM_Locate_DevNode_ExW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, machine);
    if (result == CR_SUCCESS) result = CM_Reenumerate_DevNode_Ex(root, 0, machine);
    CM_Disconnect_Machine(machine);
    if (result == CR_SUCCESS) return 0;
    reporter.fail(vemo::format("Error: Can not rescan the hardware devices (code %lu)", result));
    return -1;
}

}  // namespace devservices
