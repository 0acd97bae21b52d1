// The worker of wifiprofd: every 6 s it gives new WLAN adapters the device's profile and addresses, and hands the
// regulatory domain to its tool when that changes.
#pragma once

#include <windows.h>

#include <string>

#include "base/handles.h"

namespace devservices {

class Worker {
public:
    // Unless it runs: 0, or the Windows error when the thread cannot be made. A worker that is still stopping is
    // waited for, so that there is never a second one.
    DWORD start();
    // It ends at its next pause.
    void request_stop();
    // True when it has ended, or did not run.
    bool wait(DWORD timeout_ms);
    bool running() const;

private:
    static DWORD WINAPI thread_main(void* worker);
    void run();

    vemo::UniqueHandle thread_;
    vemo::UniqueHandle stop_ = vemo::make_event();
    std::string handed_domain_;  // the last regulatory domain given to the tool, for the life of the process
};

// Deletes every profile of every WLAN adapter there is now.
void remove_all_profiles();

}  // namespace devservices
