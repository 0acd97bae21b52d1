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

// Chooses the boot from the request files and does its part. Without a request it first finishes what a cut boot
// left, and then serves requests.
void update_worker(const WorkerControl& control);

// Notes at the service's start whether the system has just started: only then can a logon wait for an update that
// a cut boot left unfinished.
void note_service_start();

}  // namespace vemo::update
