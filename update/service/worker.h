// The update's work in each of its three boots.
#pragma once

#include <windows.h>

#include <atomic>

namespace vemo::update {

// Set when the worker is to end while it waits for a request; `wake` is then signalled too.
struct WorkerControl {
    std::atomic<bool>& stopped;
    HANDLE wake;
};

// Chooses the boot from the request files and does its part.
void update_worker(const WorkerControl& control);

// Without a request, the markers of an update are left over from a boot that was cut short: they go, so that the
// next request is not taken for a later boot of an update.
void clear_markers_without_request();

}  // namespace vemo::update
