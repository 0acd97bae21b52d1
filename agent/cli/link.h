// The client's side of the agent's local command port: servers to name, commands to send, replies to judge.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "cfgstore/vlist/node.h"

namespace vemo::cli {

inline constexpr int kNoServer = -33;
inline constexpr char kServerPort[] = "30001";

struct server_entry {
    std::string address;  // host name or dotted address
    std::string port;
};
using server_list = std::deque<server_entry>;

// The well-known server's address; nothing when its name does not resolve.
[[nodiscard]] std::optional<std::string> resolve_server_alias();
// Appends the configured servers, each at a random end. 0, or -1 (keeping what was read).
int list_configured_servers(server_list& servers);
// The server named on the command line, else the well-known one, in front of the configured ones.
[[nodiscard]] server_list make_server_list(const std::optional<std::string>& server, const std::string& port);

struct agent_reply {
    int result = -1;  // 0 when the response begins with "OK"
    vlist_list tree;
    [[nodiscard]] std::optional<std::string> response() const;
};

// Names the action and the server on the command tree, creating its nodes when they are missing.
void build_agent_command(vlist_list& command, std::string_view action, const server_entry& server);
// Sets a child of "command" to a plain text.
void set_command_value(vlist_list& command, std::string_view name, std::string_view plain);
// The text as it travels for credentials and tags: escaped as a tree value, then base64.
[[nodiscard]] std::optional<std::string> wire_secret(std::string_view plain);

// Sends one command to the agent on 127.0.0.1 and reads its reply.
[[nodiscard]] agent_reply send_to_agent(const vlist_list& command, int port);

struct response_row {
    std::string_view text;
    int exit_code;
    bool next_server;
};
// The row whose text is the whole response, without case; null for any other.
[[nodiscard]] const response_row* find_response(std::string_view response);

}  // namespace vemo::cli
