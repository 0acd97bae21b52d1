// Sending one command to the servers in turn, with the failover that the reply texts decide.
#pragma once

#include "agent/cli/commands.h"
#include "agent/cli/link.h"

namespace vemo::cli {

// Adds the -U, -P, -D and -N options to the command, escaped and in base64; once per process. 0, or -1.
int add_credential_params(const invocation& call, vlist_list& command);

enum class Credentials { none, add };

// The well-known server first, then the configured ones, until one confirms or a reply says stop.
int send_via_servers(const invocation& call, std::string_view action, Credentials credentials);

// Sends to each server until one confirms; the last reply is kept.
int send_until_ok(const invocation& call, const server_list& servers, std::string_view action, agent_reply& last);

// Writes the reply's "commandreply.vlist" to the file, or to standard output without one. 0, or -1.
int write_reply_tree(const agent_reply& reply, const char* file);

}  // namespace vemo::cli
