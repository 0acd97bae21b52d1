// The worker of wifiprofd: every 6 s it gives new WLAN adapters the device's profile and addresses, and hands the
// regulatory domain to its tool when that changes.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "base/handles.h"

namespace devservices {

class Worker {
public:
    // Unless it runs: 0, or the Windows error when the thread cannot be made; ERROR_SERVICE_CANNOT_ACCEPT_CTRL once
    // closed. A worker that is still stopping is waited for, so that there is never a second one.
    DWORD start();
    // It ends at its next pause.
    void request_stop();
    // Stops it as request_stop does, and refuses every later start, also one that is waiting for it now.
    void close();
    bool closed() const;
    // True when it has ended, or did not run.
    bool wait(DWORD timeout_ms);

private:
    static DWORD WINAPI thread_main(void* worker);
    void run();

    // Guards the closing against a start: the thread is only replaced before the worker is closed.
    mutable std::mutex mutex_;
    bool closed_ = false;
    vemo::UniqueHandle thread_;
    vemo::UniqueHandle stop_ = vemo::make_event();
    std::string handed_domain_;  // the last regulatory domain given to the tool, for the life of the process
};

// Deletes every profile of every WLAN adapter there is now.
void remove_all_profiles();

}  // namespace devservices
