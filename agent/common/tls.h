// The TLS leg's wrappers around OpenSSL, and the two encodings of the agent's messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "agent/common/session.h"
#include "cfgstore/client/uio.h"

namespace vemo::agent {

enum { SSL_SETUP_CONTEXT = 0x1, SSL_SETUP_CERTIFICATE = 0x10, SSL_SETUP_CONNECTION = 0x100 };

void ssl_init();
void ssl_cleanup();
// 0; -1 no handle, -2 no context, -3 certificate or key not loaded, -4 no connection object.
int ssl_setup(agent_ssl* handle, int flags);
// TCP connect and a connection object, no handshake. 0; -1 no handle, -2 no connection, -3, -4 no object.
int ssl_connect_socket(agent_ssl* handle, const std::string& host, unsigned port);
// 0; -1 no handle, -2, -3 no connection object, -4 handshake failed.
int ssl_client_handshake(agent_ssl* handle);
// 0; -1 no handle, -2 no socket, -3 handshake failed.
int ssl_accept_client(agent_ssl* handle);
// 0 accepted, -1 no handle, -2 no certificate, -4 not verified.
int ssl_check_peer(agent_ssl* handle);
// 0 sent, -2 the peer closed, -3 any other error.
int ssl_send_keepalive(agent_ssl* handle);
void ssl_close(agent_ssl* handle);
void ssl_free(agent_ssl* handle);
int ssl_password_callback(char* buffer, int size, int writing, void* password);

// A byte stream over the handle's TLS connection, or null. The handle must outlive it.
uio_t* uio_new_ssl(agent_ssl* handle, int flags);

// The standard CRC-32 of the bytes.
std::uint32_t agent_crc32(std::string_view bytes);

}  // namespace vemo::agent
