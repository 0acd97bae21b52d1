// What the command handlers share: the leg's prologue, reading the server's reply, and the handlers themselves.
#pragma once

#include <string>

#include "agent/common/session.h"
#include "cfgstore/client/uio.h"
#include "cfgstore/vlist/node.h"

namespace vemo::agent {

using Handler = int (*)(agent_session& session, vlist_list& reply, vlist_list& command);

vlist_node& response_of(vlist_list& reply);

// An open leg, closed when it goes.
class ServerLeg {
public:
    explicit ServerLeg(agent_session& session) : session_(session) {}
    ServerLeg(const ServerLeg&) = delete;
    ServerLeg& operator=(const ServerLeg&) = delete;
    ~ServerLeg() { close(); }

    // Stores the command's protocol version first when asked to. 0, or -1 with the leg's text in the reply.
    int open(vlist_list& reply, vlist_list& command, bool take_version = true,
             const char* failure_log = "ERROR: Failed to connect to rm server\n");
    // Waits for data first when asked to. 0, or -1 with the reason in the response.
    int read(vlist_node& response, vlist_list& tree, bool wait);
    bool send(const vlist_list& tree);
    void drain();
    void close();

private:
    agent_session& session_;
    cfg::UniqueStream stream_;
};

// Without a place: requires "OK". With one: hands any text out. 0 or -1.
int take_server_response(const vlist_list& server, vlist_node& response, std::string* text = nullptr);
int relay_to_server(agent_session& session, vlist_list& reply, vlist_list& server, vlist_list& command);
int store_server_certificate(const vlist_list& certificate_class, agent_session& session, vlist_node& response);
int release_device(agent_session& session, vlist_node& response);
int set_master_server(const std::string& address, unsigned port);
int clear_group_settings();
// False when the file is still there.
bool delete_server_certificate(const agent_session& session);

int handle_get_file_from_url(agent_session&, vlist_list&, vlist_list&);
int handle_write_file_to_url(agent_session&, vlist_list&, vlist_list&);
int handle_remove_file(agent_session&, vlist_list&, vlist_list&);
int handle_create_firmware_snapshot(agent_session&, vlist_list&, vlist_list&);
int handle_download_firmware_snapshot(agent_session&, vlist_list&, vlist_list&);
// 0, or non-zero with an "ERROR:" text in the response.
int sync_registered_files(const vlist_list& server, vlist_node& response);

}  // namespace vemo::agent
