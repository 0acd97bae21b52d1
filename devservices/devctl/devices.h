// The devices that devctl finds through SetupAPI, and what it does to one of them. Results are 0 done, 1 done but a
// restart is needed, or the Windows error of the call that failed, unless said otherwise.
#pragma once

#include <optional>
#include <string>

#include "base/device_set.h"
#include "devservices/devctl/reporter.h"

namespace devservices {

// The device that a target names, in the set that holds it.
struct FoundDevice {
    vemo::UniqueDeviceSet set;
    vemo::DeviceEntry entry;
};

struct Lookup {
    int result = 0;  // -1 without a target, 0 when nothing matched, or the error that kept the set from us
    std::optional<FoundDevice> device;
};

enum class Among { all_devices, present_devices };

// "@" and a device instance id names that device; any other target the first device with a matching hardware id.
Lookup find_device(const std::wstring& target, Among among, const Reporter& reporter);

// The target and the device's name, before an operation.
void introduce(const FoundDevice& device, const std::wstring& target, const Reporter& reporter);

// -1 unreadable, 0 stopped, 1 the driver runs, 2 disabled.
int report_status(const FoundDevice& device, const Reporter& reporter);

enum class StateChange : DWORD { enable = DICS_ENABLE, disable = DICS_DISABLE, restart = DICS_PROPCHANGE };
int change_state(const FoundDevice& device, StateChange change, const Reporter& reporter);
int remove_device(const FoundDevice& device, const Reporter& reporter);

// Whether the device waits for a restart after its driver was installed.
int report_install(const FoundDevice& device, const Reporter& reporter);

// Writes the location under the target's name in HKLM\SYSTEM\VEMO\HWInfo. 2 written, 1 the device has none, -1
// failed.
int record_location(const FoundDevice& device, const std::wstring& name, const Reporter& reporter);

// 0, or -1 when the configuration manager cannot be reached.
int rescan_hardware(const Reporter& reporter);

}  // namespace devservices
