// The daemon's two loopback ports.
#pragma once

#include <functional>
#include <memory>

#include "cfgstore/daemon/store.h"

namespace vemo::cfgstore {

// Serves `port` one connection at a time, and every connection to the read-only port above it on a thread of its
// own; all share the store. A writer that holds its connection open holds up neither the readers nor a stop, which
// ends its connection; a client that takes no reply for 30 seconds is dropped. A refused port is tried again for as
// long as a former run's connection can hold it. Returns after a stop, or when a port cannot be opened.
void serve_ports(const std::shared_ptr<Store>& store, int port, const std::function<bool()>& stop_requested);

}  // namespace vemo::cfgstore
