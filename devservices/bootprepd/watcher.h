// The address-change watcher: after every change of the IP addresses the agent sends and fetches the management
// settings.
#pragma once

namespace bootprep {

// The thread's body; it ends when the service stops.
unsigned watch_addresses();

}  // namespace bootprep
