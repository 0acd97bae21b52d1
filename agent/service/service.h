// The agent service: listeners, discovery replies, and the hand-off of each connection to a worker.
#pragma once

#include <winsock2.h>

#include "agent/common/session.h"
#include "base/handles.h"
#include "hostutil/service_host.h"

namespace vemo::agent {

struct AgentService : icservice_descA {
    agent_config* config;
};

int agent_service_loop(AgentService& service, HANDLE pipe);
UniqueHandle create_worker_pipe();
// Starts a worker ("-c agent" for mode 0, "-c local" for 1) and passes it the socket. 0 or -1.
int hand_off_to_worker(SOCKET listener, HANDLE pipe, int mode, const agent_session& session);
// Reads one datagram and answers it; 0, or -1 when nothing was answered.
int handle_info_datagram(SOCKET socket, const agent_session& session, const std::string& hardware_address);
void write_running_marker();

}  // namespace vemo::agent
