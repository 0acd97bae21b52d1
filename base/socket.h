// Owning types for Winsock.
#pragma once

#include <winsock2.h>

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

}  // namespace vemo
