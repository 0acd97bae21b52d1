// How the flows end: the restart, and the write filter's state for the boot after it.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace bootprep {

enum class BeforeHardReboot { nothing, remove_wlan_devices };

// Restarts the device after `delay_ms`. Should Windows refuse, the extra step runs and the restart is forced; should
// even that return, the flow sleeps in steps of `pause_ms` until the service stops.
void reboot(DWORD delay_ms, BeforeHardReboot extra, DWORD pause_ms);

// Switches the write filter on for the next boot and records that in the store, unless it was off before the
// firmware came and the marker says so.
void restore_write_filter();

// The first word of the write filter's marker, which is then deleted; nothing without a marker.
std::optional<std::string> take_write_filter_marker();

}  // namespace bootprep
