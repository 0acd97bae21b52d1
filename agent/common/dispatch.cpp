#include "agent/common/dispatch.h"

#include <cstdlib>
#include <memory>

#include "agent/common/handlers.h"
#include "agent/common/messages.h"
#include "agent/common/sockets.h"
#include "agent/facts/runtime_info.h"
#include "base/text.h"

namespace vemo::agent {

int handle_write_settings_to_db(agent_session&, vlist_list&, vlist_list&);
int handle_get_settings_from_db(agent_session&, vlist_list&, vlist_list&);
int handle_get_settings_on_boot(agent_session&, vlist_list&, vlist_list&);
int handle_store_certificate(agent_session&, vlist_list&, vlist_list&);
int handle_release_thinclient(agent_session&, vlist_list&, vlist_list&);
int handle_shutdown(agent_session&, vlist_list&, vlist_list&);
int handle_suspend(agent_session&, vlist_list&, vlist_list&);
int handle_reboot(agent_session&, vlist_list&, vlist_list&);
int handle_send_state(agent_session&, vlist_list&, vlist_list&);
int handle_update_firmware(agent_session&, vlist_list&, vlist_list&);
int handle_reset_to_factory_defaults(agent_session&, vlist_list&, vlist_list&);
int handle_get_dirlist_from_db(agent_session&, vlist_list&, vlist_list&);
int handle_register_to_dir(agent_session&, vlist_list&, vlist_list&);
int handle_database_register(agent_session&, vlist_list&, vlist_list&);
int handle_read_scheduled_job(agent_session&, vlist_list&, vlist_list&);
int handle_set_job_state(agent_session&, vlist_list&, vlist_list&);
int handle_set_file_state(agent_session&, vlist_list&, vlist_list&);
int handle_release_certificate(agent_session&, vlist_list&, vlist_list&);
int handle_notice_box(agent_session&, vlist_list&, vlist_list&);
int handle_get_user_settings(agent_session&, vlist_list&, vlist_list&);
int handle_authenticate_user(agent_session&, vlist_list&, vlist_list&);
int handle_change_user_password(agent_session&, vlist_list&, vlist_list&);
int handle_partial_update(agent_session&, vlist_list&, vlist_list&);
int handle_write_system_information(agent_session&, vlist_list&, vlist_list&);
int handle_write_runtime_information(agent_session&, vlist_list&, vlist_list&);
int handle_secure_vnc_send_token(agent_session&, vlist_list&, vlist_list&);

namespace {

// Who may send an action: the management server alone, or also fleet_cli on the loopback port. Every local process
// can reach that port, so it takes only what fleet_cli's subcommands send.
enum class Origin { server, any };

struct AgentCommand {
    const char* action;
    Handler handler;
    unsigned facts;
    Origin origin;
};

constexpr AgentCommand kCommands[] = {
    {"write_settings_to_db", handle_write_settings_to_db, 0x01, Origin::any},
    {"get_settings_from_db", handle_get_settings_from_db, 0x01, Origin::any},
    {"get_settings_on_boot", handle_get_settings_on_boot, 0xFF, Origin::any},
    {"store_certificate", handle_store_certificate, 0x01, Origin::server},
    {"release_thinclient", handle_release_thinclient, 0x01, Origin::server},
    {"shutdown", handle_shutdown, 0x01, Origin::server},
    {"suspend", handle_suspend, 0x01, Origin::server},
    {"reboot", handle_reboot, 0x01, Origin::server},
    {"send_state", handle_send_state, 0x01, Origin::server},
    {"update_firmware", handle_update_firmware, 0x01, Origin::server},
    {"reset_to_factory_defaults", handle_reset_to_factory_defaults, 0x01, Origin::server},
    {"get_dirlist_from_db", handle_get_dirlist_from_db, 0x01, Origin::any},
    {"register_to_dir", handle_register_to_dir, 0x01, Origin::any},
    {"database_register", handle_database_register, 0x01, Origin::any},
    {"read_scheduled_job", handle_read_scheduled_job, 0x01, Origin::any},
    {"set_job_state", handle_set_job_state, 0x01, Origin::any},
    {"set_file_state", handle_set_file_state, 0x01, Origin::any},
    {"release_certificate", handle_release_certificate, 0x01, Origin::server},
    {"notice_box", handle_notice_box, 0x01, Origin::any},
    {"get_user_settings", handle_get_user_settings, 0x01, Origin::any},
    {"authenticate_user", handle_authenticate_user, 0x01, Origin::any},
    {"change_user_password", handle_change_user_password, 0x01, Origin::any},
    {"get_file_from_url", handle_get_file_from_url, 0x01, Origin::server},
    {"write_file_to_url", handle_write_file_to_url, 0x01, Origin::server},
    {"partial_update", handle_partial_update, 0x01, Origin::server},
    {"create_firmware_snapshot", handle_create_firmware_snapshot, 0x01, Origin::any},
    {"download_firmware_snapshot", handle_download_firmware_snapshot, 0x01, Origin::any},
    {"write_system_information", handle_write_system_information, 0xFF, Origin::any},
    {"write_runtime_information", handle_write_runtime_information, 0x41, Origin::server},
    {"secure_vnc_send_token", handle_secure_vnc_send_token, 0x01, Origin::any},
    {"remove_file", handle_remove_file, 0x01, Origin::server},
};
static_assert(std::size(kCommands) == 31);

}  // namespace

vlist_node& response_of(vlist_list& reply) { return vlist_add_path(reply, "commandreply.response"); }

int dispatch_agent_command(vlist_list& command, agent_session& session, vlist_list& reply) {
    vlist_node& response = response_of(reply);
    const std::string port = plain_text(command, "command.serverport");
    session.server_port = port.empty() ? 30001 : static_cast<std::uint32_t>(std::strtoul(port.c_str(), nullptr, 0));
    if (vlist_get_text(command, "command.serverip")) {
        std::string address;
        sock_resolve(plain_text(command, "command.serverip"), address);
        session.peer_address = address.substr(0, 15);
    }
    const std::string action = plain_text(command, "command.action");
    if (action.empty()) {
        answer(response, "ERROR: Command not found");
        return -1;
    }
    if (!session.local && !vlist_get_text(command, "command.cmdid")) {
        answer(response, "ERROR: Authorization failed");
        return -1;
    }
    const AgentCommand* found = nullptr;
    for (const AgentCommand& row : kCommands) {
        if (equals_nocase(row.action, action)) {
            found = &row;
            break;
        }
    }
    if (!found || (session.local && found->origin != Origin::any)) {
        answer(response, "ERROR: Command not supported");
        return -1;
    }
    const RuntimeInfo facts = collect_runtime_info(found->facts);
    session.runtime = facts.get();
    const int result = found->handler(session, reply, command);
    session.runtime = nullptr;
    return result;
}

}  // namespace vemo::agent
