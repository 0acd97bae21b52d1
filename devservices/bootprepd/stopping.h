// How the service body learns of a stop. The waits of the body end early when one comes, so that the service stops
// within seconds while it waits for a marker; a flow that has begun runs to its end first.
#pragma once

#include <windows.h>

#include "hostutil/service_host.h"

namespace bootprep {

// Thrown by a pause when the service is to stop. The flow that was waiting keeps its marker for the next boot.
struct Stopping {};

// Set once the body acts on a stop; the pipe server and the address watcher end on it.
HANDLE stop_event();

// Begins to watch the record's last control code.
void watch_controls(const icservice_desc* record);

// Held by the body while it runs a flow. A stop that comes meanwhile is kept until the flow returns: once a flow has
// deleted its marker, the steps that it has not yet taken would be lost for good.
class FlowRun {
public:
    FlowRun();
    ~FlowRun();
    FlowRun(const FlowRun&) = delete;
    FlowRun& operator=(const FlowRun&) = delete;
};

// Sleeps; throws Stopping as soon as a stop or a shutdown comes, unless a flow runs, which sleeps through it.
void pause(DWORD milliseconds);

// Sleeps, or throws Stopping at a stop even while a flow runs: for the waits before a flow has changed anything that
// its next run could not do again, and for the wait after its last step.
void pause_or_stop(DWORD milliseconds);

// The same for the threads beside the body: false when the service stops.
[[nodiscard]] bool pause_unless_stopping(DWORD milliseconds);

}  // namespace bootprep
