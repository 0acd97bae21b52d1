// IPv4 socket helpers. A socket is a Winsock socket held in an int, and no child process inherits it.
// Every failure is -1 and leaves the Winsock error in errno.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Starts Winsock when needed.
int icnet_socket_open(int family, int type, int protocol);

// Closes a TCP connection gracefully: returns once the peer has closed too, or the read time-out has passed.
int icnet_socket_close(int socket);
int icnet_socket_udp_close(int socket);

// `peer` is NULL or takes the dotted address, 16 characters with the terminator.
int icnet_socket_accept(int listener, char* peer);

// A connection to `host`, or to 127.0.0.1 when it is NULL. Both wait for as long as the system's connect does.
int icnet_open_client_port(const char* host, int port);
int icnet_open_client_port_timeout(const char* host, int port, int seconds);

// A listener on 127.0.0.1 when `loopback` is set, else on all addresses.
int icnet_open_server_port(int port, int loopback, int backlog);
int icnet_open_server_udp_port(int port);
int icnet_socket_udp_broadcast(void);

int icnet_socket_set_read_timeout(int socket, int milliseconds);
int icnet_socket_set_write_timeout(int socket, int milliseconds);
int icnet_socket_set_keepalive_option(int socket);

// 1 when the socket is readable, 0 when the time has passed.
int icnet_socket_wait_for_data(int socket, int seconds);

// The host's first IPv4 address as dotted text, cut to `size`; all zero bytes on failure.
int icnet_get_ipaddr(const char* host, char* destination, int size);

// Sends one blank.
int icnet_socket_send_keepalive(int socket);

// Static build only: its names for icnet_socket_open and icnet_open_client_port_timeout.
int icnet_socket_init(int family, int type, int protocol);
int icnet_socket_connect(const char* host, int port, int seconds);

#ifdef __cplusplus
}
#endif
