// The records that the agent service and its worker share: the configuration and one session per connection.
#pragma once

#include <winsock2.h>

#include <openssl/ssl.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vemo {
struct runtime_info;
}

namespace vemo::agent {

using Text = std::optional<std::string>;

// One TLS connection to the management server. The session's CA file stands in `certificate_file`.
struct agent_ssl {
    SOCKET socket = INVALID_SOCKET;
    SSL* connection = nullptr;
    SSL_CTX* context = nullptr;
    Text private_key_file;
    Text certificate_file;
    Text key_password;
};

// One served connection or discovery scan, copied from the configuration's template.
struct agent_session {
    SOCKET socket = INVALID_SOCKET;
    agent_ssl ssl;
    std::string peer_address;         // dotted IPv4, at most 15 characters
    std::uint32_t server_port = ~0u;  // the leg's TCP port, or a scan's UDP peer port
    bool verify = false;
    Text terminal_key_file;
    std::uint32_t post_actions = 0;
    volatile bool busy = false;
    bool local = false;
    bool registered = false;
    bool inventory_changed = false;
    std::uint32_t protocol_version = 3;
    Text agent_id;
    Text product_id, firmware_type, firmware_version, product_name, firmware_magic;
    const runtime_info* runtime = nullptr;  // collected for the current command
    std::string real_peer;  // the connection's own peer, which `peer_address` no longer shows after serverip
    Text partial_update_url;
};

struct agent_config {
    unsigned agent_port = 30005;
    unsigned local_port = 30006;
    agent_session session_template;
};

// Fills CA file, terminal key file and both ports from rmagent.ini. 0, or -1 when it cannot be read.
int read_agent_config(agent_config& config, const std::wstring* path = nullptr);

// 1 when the path exists, else 0.
int path_exists(const std::wstring& path);

}  // namespace vemo::agent
