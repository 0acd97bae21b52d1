// The agent service: listeners, discovery replies, and the hand-off of each connection to a worker.
#pragma once

#include <winsock2.h>

#include <vector>

#include "agent/common/session.h"
#include "base/handles.h"
#include "base/process.h"
#include "hostutil/service_host.h"

namespace vemo::agent {

struct AgentService : icservice_descA {
    agent_config* config;
};

// The workers that the service started and that may still run.
class Workers {
public:
    // Whether kMostWorkers of them run: the next connection waits.
    [[nodiscard]] bool full() const;
    void add(Process worker);
    // Forgets those that have ended. How many of them ended on a command that was too large.
    unsigned forget_ended();

private:
    std::vector<Process> running_;
};

int agent_service_loop(AgentService& service, HANDLE pipe);
UniqueHandle create_worker_pipe();
// Starts a worker ("-c agent" for mode 0, "-c local" for 1), passes it the socket and adds it to `workers`. 0 or -1.
int hand_off_to_worker(SOCKET listener, HANDLE pipe, int mode, const agent_session& session, Workers& workers);
// Reads one datagram and answers it; 0, or -1 when nothing was answered.
int handle_info_datagram(SOCKET socket, const agent_session& session, const std::string& hardware_address);
// Logs the count of scans dropped since the last note, once that note is a minute old.
void note_dropped_scans();
void write_running_marker();

}  // namespace vemo::agent
