// The worker: one connection, one command, then the actions that the command asked for.
#pragma once

#include <winsock2.h>

#include <string>

#include "agent/common/session.h"

namespace vemo::agent {

// The worker's exit code: 0, or kExitCommandTooLarge.
int serve_agent_session(agent_session& session);
int serve_local_session(agent_session& session);
void run_post_actions(agent_session& session);

// Shuts the device down (1) or restarts it (2) by force. 0 or the Windows error.
int exit_windows(int mode);

}  // namespace vemo::agent
