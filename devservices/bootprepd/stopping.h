// How the service body learns of a stop. Every pause of the body ends early when one comes, so that the service stops
// within seconds even while it waits for a marker or between the tries of a flow.
#pragma once

#include <windows.h>

#include "hostutil/service_host.h"

namespace bootprep {

// Thrown by a pause when the service is to stop. The flow that was running keeps its marker for the next boot.
struct Stopping {};

// Set once the body has seen a stop; the pipe server and the address watcher end on it.
HANDLE stop_event();

// Begins to watch the record's last control code.
void watch_controls(const icservice_desc* record);

// Sleeps, or throws Stopping as soon as a stop or a shutdown comes.
void pause(DWORD milliseconds);

// The same for the threads beside the body: false when the service stops.
[[nodiscard]] bool pause_unless_stopping(DWORD milliseconds);

}  // namespace bootprep
