// Winsock wrappers of the agent. Times are in seconds; failures are logged.
#pragma once

#include <winsock2.h>

#include <functional>
#include <string>

namespace vemo::agent {

int sock_startup();
void sock_cleanup();
int sock_set_recv_timeout(SOCKET socket, int seconds);
int sock_set_send_timeout(SOCKET socket, int seconds);
int sock_set_keepalive(SOCKET socket);
// Positive when readable, 0 when the time passed, -1 on an error.
int sock_wait_readable(SOCKET socket, int seconds);
// The first IPv4 address of the name as dotted text; 0, or -1 with empty text.
int sock_resolve(const std::string& host, std::string& address);
// Shuts the send side down, then closes.
int sock_close(SOCKET socket);
// While the port is refused they try again, as base's open_listener_patiently, until `stop_requested`; the first
// refusal is logged.
SOCKET sock_listen_any(unsigned port, const std::function<bool()>& stop_requested);
SOCKET sock_listen_loopback(unsigned port, const std::function<bool()>& stop_requested);
SOCKET sock_udp_bind(unsigned port, const std::function<bool()>& stop_requested);
// The new connection or INVALID_SOCKET; `peer` takes the dotted address when given.
SOCKET sock_accept(SOCKET listener, std::string* peer);
// 1 when the blank went out, else 0.
int sock_send_keepalive(SOCKET socket);

std::string dotted(const sockaddr_in& address);

}  // namespace vemo::agent
