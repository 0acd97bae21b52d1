// Owning types for Winsock.
#pragma once

#include <winsock2.h>

#include <functional>

#include "base/handles.h"

namespace vemo {

using UniqueSocket = Unique<SOCKET, closesocket>;

// Keeps Winsock 2.2 started for its lifetime.
class Winsock {
public:
    Winsock() {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    ~Winsock() {
        const KeepLastError keep;
        if (started_) WSACleanup();
    }

    explicit operator bool() const { return started_; }

private:
    bool started_;
};

// A restarted service may find its port refused: with an exclusive bind, Windows keeps the port from a new listener
// while a connection that the last one accepted lingers, up to 4 minutes after it closed. So `open` is tried again
// once a second for that long, or until `stop_requested`. `on_first_refusal` is called once, at the first failure.
// INVALID_SOCKET when it gave up.
SOCKET open_listener_patiently(const std::function<SOCKET()>& open, const std::function<bool()>& stop_requested,
                               const std::function<void()>& on_first_refusal);

}  // namespace vemo
