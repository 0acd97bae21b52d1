#pragma once

#include <string>

#include "cfgstore/client/icnet.h"
#include "cfgstore/client/uio.h"

inline sockaddr_in address_of(int socket) {
    sockaddr_in address{};
    int size = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Both ends of a loopback connection. The test plays the far one.
struct Connection {
    Connection() {
        const int listener = icnet_open_server_port(0, 1, 1);
        ours = icnet_open_client_port(nullptr, ntohs(address_of(listener).sin_port));
        theirs = icnet_socket_accept(listener, peer);
        closesocket(listener);
        icnet_socket_set_read_timeout(ours, 10'000);
        icnet_socket_set_read_timeout(theirs, 10'000);
    }
    ~Connection() { closesocket(theirs); }

    void say(const std::string& bytes) const { send(theirs, bytes.data(), static_cast<int>(bytes.size()), 0); }
    void hang_up() const { shutdown(theirs, SD_SEND); }

    // All that our end has sent; it can send no more afterwards.
    std::string heard() const {
        shutdown(ours, SD_SEND);
        std::string bytes;
        char block[4096];
        for (int count; (count = recv(theirs, block, sizeof block, 0)) > 0;) bytes.append(block, count);
        return bytes;
    }

    int ours;
    int theirs;
    char peer[16];
};
