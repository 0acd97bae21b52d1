// The trees that the agent exchanges: the hello, the identity, and the TLS leg back to the management server.
#pragma once

#include <string_view>

#include "agent/common/session.h"
#include "cfgstore/client/uio.h"
#include "cfgstore/vlist/node.h"

namespace vemo::agent {

inline constexpr const char* kDefaultAgentId = "3b9e0c52-a1f4-4d87-8e26-5c0f94b1d7a3";

// Puts a plain text into a reply's response node.
void answer(vlist_node& response, std::string_view text);
// The plain text of a node's value, empty when it has none.
std::string plain_text(const vlist_list& tree, std::string_view path);
bool has_text(const vlist_list& tree, std::string_view path);

vlist_list make_hello();
// The discovery reply, written and flushed; the flush result.
int send_agentinfo(uio_t* stream, const agent_session& session);

// 0, with the TLS stream in `stream`; -1, -2 or -3 with the reason in `response` and the leg freed.
int open_server_leg(agent_session& session, cfg::UniqueStream& stream, vlist_node& response, vlist_list& tree);
// Ends a leg that open_server_leg opened.
void close_server_leg(agent_session& session, cfg::UniqueStream& stream);
// 0 when the server has sent something, else -1 with the reason.
int wait_for_server_data(agent_ssl& handle, vlist_node& response);
int build_client_info(vlist_list& tree, agent_session& session);
// 0 when the session has no agent id, or when a child of the node holds it as its value; else -1.
int agent_id_listed(const vlist_node& node, const agent_session& session);

}  // namespace vemo::agent
