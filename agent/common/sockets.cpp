#include "agent/common/sockets.h"

#include <ws2tcpip.h>

#include "base/socket.h"
#include "hostutil/logging.h"

namespace vemo::agent {
namespace {

bool winsock_started = false;

int set_timeout(SOCKET socket, int option, int seconds, const char* failure) {
    const DWORD milliseconds = static_cast<DWORD>(seconds) * 1000;
    if (setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds) == 0)
        return 0;
    xplogErrA("%s", failure);
    return -1;
}

// A refused bind is left to the caller to log, once.
SOCKET open_bound(int type, unsigned long address, unsigned port, int backlog) {
    if (const int started = sock_startup(); started != 0) {
        xplogErrA("Error socketStartUp %d", started);
        return INVALID_SOCKET;
    }
    const SOCKET socket = ::socket(AF_INET, type, 0);
    if (socket == INVALID_SOCKET) {
        xplogErrA("Couldn't create socket\n");
        return INVALID_SOCKET;
    }
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    // No other program may bind the port beside the agent and take its connections or its datagrams, so a port
    // that could be shared is no port.
    const BOOL exclusive = TRUE;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    local.sin_addr.s_addr = htonl(address);
    if (setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                   sizeof exclusive) != 0 ||
        bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (type == SOCK_STREAM && listen(socket, backlog) != 0)) {
        closesocket(socket);
        return INVALID_SOCKET;
    }
    return socket;
}

SOCKET open_bound_patiently(int type, unsigned long address, unsigned port, int backlog,
                            const std::function<bool()>& stop_requested) {
    return open_listener_patiently([=] { return open_bound(type, address, port, backlog); }, stop_requested,
                                   [port] { xplogErrA("Couldn't bind socket to port %u, trying again\n", port); });
}

}  // namespace

int sock_startup() {
    if (winsock_started) return 0;
    WSADATA data;
    const int result = WSAStartup(MAKEWORD(2, 2), &data);
    winsock_started = result == 0;
    return result;
}

void sock_cleanup() {
    if (winsock_started) WSACleanup();
    winsock_started = false;
}

int sock_set_recv_timeout(SOCKET socket, int seconds) {
    return set_timeout(socket, SO_RCVTIMEO, seconds, "Failed to set receive timeout option on socket");
}

int sock_set_send_timeout(SOCKET socket, int seconds) {
    return set_timeout(socket, SO_SNDTIMEO, seconds, "Failed to set sendto timeout option on socket");
}

int sock_set_keepalive(SOCKET socket) {
    const BOOL on = TRUE;
    return setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on) == 0 ? 0 : -1;
}

int sock_wait_readable(SOCKET socket, int seconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval time{seconds, 0};
    const int result = select(0, &readable, nullptr, nullptr, &time);
    return result == SOCKET_ERROR ? -1 : result;
}

std::string dotted(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text).substr(0, 15);
}

int sock_resolve(const std::string& host, std::string& address) {
    address.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return -1;
    address = dotted(*reinterpret_cast<const sockaddr_in*>(found->ai_addr));
    freeaddrinfo(found);
    return 0;
}

int sock_close(SOCKET socket) {
    shutdown(socket, SD_SEND);
    return closesocket(socket);
}

SOCKET sock_listen_any(unsigned port, const std::function<bool()>& stop_requested) {
    return open_bound_patiently(SOCK_STREAM, INADDR_ANY, port, 500, stop_requested);
}

SOCKET sock_listen_loopback(unsigned port, const std::function<bool()>& stop_requested) {
    return open_bound_patiently(SOCK_STREAM, INADDR_LOOPBACK, port, 5, stop_requested);
}

SOCKET sock_udp_bind(unsigned port, const std::function<bool()>& stop_requested) {
    return open_bound_patiently(SOCK_DGRAM, INADDR_ANY, port, 0, stop_requested);
}

SOCKET sock_accept(SOCKET listener, std::string* peer) {
    sockaddr_in address{};
    int size = sizeof address;
    const SOCKET socket = accept(listener, reinterpret_cast<sockaddr*>(&address), &size);
    if (socket != INVALID_SOCKET && peer) *peer = dotted(address);
    return socket;
}

int sock_send_keepalive(SOCKET socket) { return send(socket, " ", 1, 0) >= 1 ? 1 : 0; }

}  // namespace vemo::agent
