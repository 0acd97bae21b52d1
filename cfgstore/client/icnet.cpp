#include "cfgstore/client/icnet.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cfgstore/client/error_log.h"

using namespace vemo;

namespace {

// Passes a Winsock result on and leaves the reason of a failure in errno.
template <class Result> int checked(Result result) {
    const int narrow = static_cast<int>(result);
    if (narrow == -1) errno = WSAGetLastError();
    return narrow;
}

void log_keeping_errno(const char* text, std::optional<int> code = {}) {
    if (!cfg::error_log) return;
    const int reason = errno;
    cfg::log_error(text + (code ? std::to_string(*code) : ""));
    errno = reason;
}

bool start_winsock() {
    static const int error = [] {
        WSADATA data;
        const int result = WSAStartup(MAKEWORD(2, 2), &data);
#ifndef CFGCLIENT_DLL  // A DLL's exit handlers run under the loader lock, where WSACleanup may deadlock.
        if (result == 0) std::atexit([] { WSACleanup(); });
#endif
        return result;
    }();
    if (error != 0) {
        errno = EIO;
        log_keeping_errno("WSAStartup failed! err: ", error);
    }
    return error == 0;
}

// A child that inherited a store connection would keep it open, and with it hold up every other client.
int keep_private(int socket) {
    if (socket != -1) SetHandleInformation(LongToHandle(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
}

// Closes a socket that could not be set up, keeping the reason.
int give_up(int socket) {
    const int reason = errno;
    closesocket(socket);
    errno = reason;
    return -1;
}

int set_option(int socket, int option, int value) {
    return checked(setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value));
}

sockaddr_in endpoint(in_addr address, int port) { return {AF_INET, htons(static_cast<u_short>(port)), address, {}}; }

in_addr local_address(bool loopback) {
    in_addr address{};
    address.s_addr = htonl(loopback ? INADDR_LOOPBACK : INADDR_ANY);
    return address;
}

std::optional<in_addr> resolve(const char* host) {
    // The resolver takes the empty name for this machine.
    if (!host || !*host) {
        errno = WSAHOST_NOT_FOUND;
        return std::nullopt;
    }
    in_addr address{};
    if (inet_pton(AF_INET, host, &address) == 1) return address;
    const hostent* entry = gethostbyname(host);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) {
        errno = WSAGetLastError();
        return std::nullopt;
    }
    std::memcpy(&address, entry->h_addr_list[0], sizeof address);
    return address;
}

int connect_to(int socket, const char* host, int port) {
    const std::optional<in_addr> address = host ? resolve(host) : local_address(true);
    if (!address) return give_up(socket);
    const sockaddr_in target = endpoint(*address, port);
    if (checked(connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target)) == 0) return socket;
    log_keeping_errno("connect(...): err: ", errno);
    return give_up(socket);
}

int open_bound(int type, int protocol, int port, bool loopback) {
    const int socket = icnet_socket_open(AF_INET, type, protocol);
    if (socket == -1) return -1;
    // The store's ports take the system password and know no login: no other program may bind them beside us,
    // so a port that could be shared is no port.
    if (set_option(socket, SO_EXCLUSIVEADDRUSE, 1) != 0) return give_up(socket);
    const sockaddr_in local = endpoint(local_address(loopback), port);
    return checked(bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local)) == 0 ? socket
                                                                                               : give_up(socket);
}

}  // namespace

int icnet_socket_open(int family, int type, int protocol) {
    if (start_winsock()) return keep_private(checked(socket(family, type, protocol)));
    log_keeping_errno("icnet_socket_init()) failed!");
    return -1;
}

int icnet_socket_init(int family, int type, int protocol) { return icnet_socket_open(family, type, protocol); }

int icnet_socket_close(int socket) {
    if (shutdown(socket, SD_SEND) == 0) {
        char dropped[512];
        while (recv(socket, dropped, sizeof dropped, 0) > 0) {
        }
    }
    return checked(closesocket(socket));
}

int icnet_socket_udp_close(int socket) { return checked(closesocket(socket)); }

int icnet_socket_accept(int listener, char* peer) {
    sockaddr_in address{};
    int size = sizeof address;
    const int socket = checked(accept(listener, reinterpret_cast<sockaddr*>(&address), &size));
    if (socket != -1 && peer) inet_ntop(AF_INET, &address.sin_addr, peer, sizeof "255.255.255.255");
    return keep_private(socket);
}

int icnet_open_client_port(const char* host, int port) {
    const int socket = icnet_socket_open(AF_INET, SOCK_STREAM, 0);
    return socket == -1 ? -1 : connect_to(socket, host, port);
}

int icnet_open_client_port_timeout(const char* host, int port, int /*seconds*/) {
    return icnet_open_client_port(host, port);
}

int icnet_socket_connect(const char* host, int port, int /*seconds*/) {
    const int socket = icnet_socket_open(AF_INET, SOCK_STREAM, 0);
    if (socket == -1) {
        log_keeping_errno("icnet_socket_open()) failed!");
        return -1;
    }
    if (connect_to(socket, host, port) != -1) return socket;
    log_keeping_errno("icnet_socket_connect()) failed!. err: ", errno);
    return -1;
}

int icnet_open_server_port(int port, int loopback, int backlog) {
    const int socket = open_bound(SOCK_STREAM, 0, port, loopback != 0);
    if (socket == -1) return -1;
    return checked(listen(socket, backlog)) == 0 ? socket : give_up(socket);
}

int icnet_open_server_udp_port(int port) { return open_bound(SOCK_DGRAM, IPPROTO_UDP, port, false); }

int icnet_socket_udp_broadcast() {
    const int socket = icnet_socket_open(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == -1) return -1;
    return set_option(socket, SO_BROADCAST, 1) == 0 ? socket : give_up(socket);
}

int icnet_socket_set_read_timeout(int socket, int milliseconds) {
    return set_option(socket, SO_RCVTIMEO, milliseconds);
}

int icnet_socket_set_write_timeout(int socket, int milliseconds) {
    return set_option(socket, SO_SNDTIMEO, milliseconds);
}

int icnet_socket_set_keepalive_option(int socket) { return set_option(socket, SO_KEEPALIVE, 1); }

int icnet_socket_wait_for_data(int socket, int seconds) {
    fd_set readable{1, {static_cast<SOCKET>(socket)}};
    timeval limit{seconds, 0};
    return checked(select(0, &readable, nullptr, nullptr, &limit));
}

int icnet_get_ipaddr(const char* host, char* destination, int size) {
    if (!destination || size <= 0) return -1;
    std::memset(destination, 0, size);
    const std::optional<in_addr> address = start_winsock() ? resolve(host) : std::nullopt;
    if (!address) return -1;
    std::snprintf(destination, size, "%s", inet_ntoa(*address));
    return 0;
}

int icnet_socket_send_keepalive(int socket) { return checked(send(socket, " ", 1, 0)) > 0 ? 0 : -1; }
