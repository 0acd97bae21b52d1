// The handlers of the command table, but for those of files and snapshots.
#include "agent/common/handlers.h"

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "agent/common/dispatch.h"
#include "agent/common/messages.h"
#include "agent/common/settings_exchange.h"
#include "agent/common/tls.h"
#include "agent/facts/ftreg.h"
#include "agent/facts/runtime_info.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/security.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"
#include "hostutil/logging.h"
#include "hostutil/pipes.h"
#include "hostutil/process.h"

namespace vemo::agent {
namespace {

bool is_true_ok(const std::string& text) { return equals_nocase(text, "OK"); }

int set_and_answer(agent_session& session, vlist_list& reply, std::uint32_t action) {
    session.post_actions |= action;
    answer(response_of(reply), "OK");
    return 0;
}

// The settings of the reply, fetched from the store as registration or upload needs them.
int device_tree_for_server(agent_session& session, vlist_list& tree, bool blank_ranges) {
    int result = 0;
    if (session.registered) {
        result = fetch_store_short_tree(tree);
    } else {
        xplogErrA("Registering new firmware\n");
        result = fetch_store_tree(tree);
        if (result == 0 && blank_ranges && session.protocol_version <= 3) blank_free_text_ranges(tree);
    }
    return result;
}

int settings_merge(agent_session& session, vlist_list& server, vlist_node& response) {
    vlist_node* settings = vlist_find(server, "commandreply.vlist");
    if (!settings) {
        answer(response, "ERROR: No cfgstoredata received");
        return -1;
    }
    if (session.protocol_version <= 2) plain_to_crypt_passwords(settings->children);
    if (merge_server_settings(*settings, response) != 0) return -1;
    session.post_actions |= POSTACTION_CONFIG_CHANGE;
    return 0;
}

vlist_list* certificate_children(vlist_list& server) {
    vlist_node* settings = vlist_find(server, "commandreply.vlist");
    return settings && !settings->children.empty() ? &settings->children : nullptr;
}

// Sends the device's settings on the leg and takes the server's response text into the reply. 0 or -1.
int exchange_device_tree(agent_session& session, ServerLeg& leg, vlist_node& response, vlist_list& server,
                         bool blank_ranges, const char* no_response) {
    vlist_list tree;
    if (device_tree_for_server(session, tree, blank_ranges) != 0) {
        answer(response, "ERROR: Unable to connect to cfgstored");
        return -1;
    }
    if (session.protocol_version <= 2) crypt_to_plain_passwords(tree);
    leg.send(tree);
    tree = vlist_list();
    if (leg.read(response, server, true) != 0) return -1;
    const vlist_text text = vlist_get_text(server, "commandreply.response");
    if (!text) {
        answer(response, no_response);
        return -1;
    }
    response.value = *text;
    return 0;
}

int register_device(agent_session& session, vlist_list& reply, vlist_list& command, bool blank_ranges) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    vlist_node& response = response_of(reply);
    set_master_server(session.peer_address, session.server_port);
    vlist_list server;
    constexpr const char* kNoResponse = "ERROR: Servers response message invalid";
    if (exchange_device_tree(session, leg, response, server, blank_ranges, kNoResponse) != 0) return -1;
    if (!is_true_ok(plain_text(server, "commandreply.response"))) return 0;
    vlist_list* certificate = certificate_children(server);
    if (!certificate) {
        answer(response, "WARNING: Server certificate not found");
        return -1;
    }
    return store_server_certificate(*certificate, session, response);
}

int relay_with_tree(agent_session& session, vlist_list& reply, vlist_list& command) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    vlist_node& response = response_of(reply);
    vlist_list server;
    if (leg.read(response, server, false) != 0 || take_server_response(server, response) != 0) return -1;
    if (!vlist_find(server, "commandreply.vlist")) {
        answer(response, "ERROR: No cfgstoredata received");
        return -1;
    }
    reply = std::move(server);
    return 0;
}

int power_handler(agent_session& session, vlist_list& reply, vlist_list& command, bool drain, std::uint32_t action,
                  const char* failure_log = "ERROR: Failed to connect to rm server\n") {
    ServerLeg leg(session);
    if (leg.open(reply, command, true, failure_log) != 0) return -1;
    if (drain) leg.drain();
    return set_and_answer(session, reply, action);
}

std::wstring ca_file(const agent_session& session) { return from_utf8(session.ssl.certificate_file.value_or("")); }

}  // namespace

bool delete_server_certificate(const agent_session& session) {
    const std::wstring path = ca_file(session);
    if (path.empty() || DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int store_server_certificate(const vlist_list& children, agent_session& session, vlist_node& response) {
    const vlist_text certificate = vlist_get_text(children, "certificate");
    const vlist_text crc = vlist_get_text(children, "crc");
    if (!certificate) {
        answer(response, "ERROR: No certificate received");
        return -1;
    }
    if (!crc) {
        answer(response, "ERROR: No crc checksum received");
        return -1;
    }
    const std::string text = vlist_unescape(*certificate);
    if (std::to_string(static_cast<unsigned long>(agent_crc32(text))) != *crc) {
        answer(response, "ERROR: CRC does not match");
        return -1;
    }
    // A cut write must not leave the device without its old trust, and only administrators may change that trust.
    SecurityAttributes security(kAdministratorsOnly);
    FileReplacement file(ca_file(session), security ? security.get() : nullptr);
    if (!security || !file) {
        answer(response, "ERROR: Unable to open certificate file");
        return -1;
    }
    if (!file.write(text) || !file.commit()) {
        answer(response, "ERROR: Unable to write certificate");
        return -1;
    }
    return 0;
}

int set_master_server(const std::string& address, unsigned port) {
    int result = 0;
    {
        getsetup_t store{};
        if (getsetup_open(&store, GETSETUP_MODE_READWRITE) != 0) {
            xplogErrA("Unable to connect to cfgstored.\n");
            return -1;
        }
        if (getsetup_transaction_start(&store) != 0) {
            xplogErrA("Unable to start a transaction.\n");
            getsetup_close(&store);
            return -1;
        }
        const std::string port_text = std::to_string(static_cast<int>(port));
        if (getsetup_setvalueA(&store, "system.remotemanager.server0.ip", address.c_str()) != 0 ||
            getsetup_setvalueA(&store, "system.remotemanager.server0.port", port_text.c_str()) != 0) {
            xplogErrA("Unable to set the master RM server.\n");
            getsetup_close(&store);
            return -1;
        }
        result = getsetup_transaction_commit(&store);
        getsetup_close(&store);
    }
    const std::wstring tool = quote_argument(path_of(L"mgmtnicpick_exe"), Quotes::always);
    const std::wstring line = tool + (address.empty() ? L" --resetlocaldevice" : L" --setlocaldevice");
    xp_sysexec_block(line.c_str(), XP_WAIT);
    return result;
}

int clear_group_settings() {
    getsetup_t store{};
    if (getsetup_open(&store, GETSETUP_MODE_READWRITE) != 0) {
        xplogErrA("Unable to connect to cfgstored.\n");
        return -1;
    }
    int result = -1;
    if (getsetup_transaction_start(&store) != 0) {
        xplogErrA("Unable to start a transaction.\n");
    } else if (getsetup_groupsettings_cleanup(&store) != 0) {
        xplogErrA("Unable to cleanup group settings.\n");
    } else {
        result = getsetup_transaction_commit(&store);
    }
    getsetup_close(&store);
    return result;
}

int release_device(agent_session& session, vlist_node& response) {
    if (ftreg_ensure() == 0) ftreg_remove_all(ftreg_path());
    if (!delete_server_certificate(session)) xplogErrA("Unable to delete the server certificate\n");
    set_master_server("", 30001);
    const int result = clear_group_settings();
    if (result != 0) {
        answer(response, "WARNING: Unable to remove group settings");
    } else {
        session.post_actions |= POSTACTION_CONFIG_CHANGE;
        answer(response, "OK");
    }
    return result;
}

namespace {

// The server's answer to a settings request, its tree in `server`. Nothing when the leg failed, or when the server
// no longer knows the device, which is then released.
std::optional<std::string> receive_settings(agent_session& session, ServerLeg& leg, vlist_node& response,
                                            vlist_list& server) {
    std::string text;
    if (leg.read(response, server, true) != 0 || take_server_response(server, response, &text) != 0) return {};
    if (equals_nocase(text, "ERROR: Thin Client not registered")) {
        release_device(session, response);
        answer(response, "ERROR: Unknown error.");
        return {};
    }
    return text;
}

// Both settings commands: the server's settings are merged and its files synchronised. At boot only an answer
// that begins "OK" carries settings, and the reply tells what the device should do next.
int fetch_settings(agent_session& session, vlist_list& reply, vlist_list& command, bool at_boot) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    vlist_node& response = response_of(reply);
    vlist_list server;
    const std::optional<std::string> text = receive_settings(session, leg, response, server);
    if (!text) return -1;
    if (at_boot && !starts_with_nocase(*text, "OK")) {
        answer(response, equals_nocase(*text, "USERMSG: TC requested for registering in database")
                             ? *text
                             : std::string("ERROR: Unkown response from server"));
        return 0;
    }
    if (settings_merge(session, server, response) != 0) return -1;
    const bool synchronised = sync_registered_files(server, response) == 0;
    if (!at_boot) {
        if (synchronised) answer(response, "OK");
    } else if (!session.registered) {
        answer(response, "USERMSG: New registration required");
    } else if (session.inventory_changed) {
        answer(response, "USERMSG: Asset information update required");
    } else if (!synchronised) {
        answer(response, "ERROR: Download failure occured");
    } else {
        answer(response, "OK");
    }
    return 0;
}

}  // namespace

int handle_get_settings_from_db(agent_session& session, vlist_list& reply, vlist_list& command) {
    return fetch_settings(session, reply, command, false);
}

int handle_get_settings_on_boot(agent_session& session, vlist_list& reply, vlist_list& command) {
    return fetch_settings(session, reply, command, true);
}

int handle_write_settings_to_db(agent_session& session, vlist_list& reply, vlist_list& command) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    vlist_node& response = response_of(reply);
    vlist_list server;
    if (exchange_device_tree(session, leg, response, server, true, "ERROR: Invalid response from server") != 0)
        return -1;
    if (vlist_list* certificate = certificate_children(server))
        store_server_certificate(*certificate, session, response);
    return 0;
}

int handle_get_user_settings(agent_session& session, vlist_list& reply, vlist_list& command) {
    vlist_list server;
    if (relay_to_server(session, reply, server, command) != 0) return -1;
    vlist_node* settings = vlist_find(server, "commandreply.vlist");
    if (!settings) return -1;
    // Old servers send user passwords in plain too.
    if (session.protocol_version <= 2) plain_to_crypt_passwords(settings->children);
    return merge_user_settings(*settings, response_of(reply));
}

int handle_register_to_dir(agent_session& session, vlist_list& reply, vlist_list& command) {
    return register_device(session, reply, command, true);
}

int handle_database_register(agent_session& session, vlist_list& reply, vlist_list& command) {
    return register_device(session, reply, command, false);
}

int handle_store_certificate(agent_session& session, vlist_list& reply, vlist_list& command) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    vlist_node& response = response_of(reply);
    vlist_list server;
    if (leg.read(response, server, false) != 0) {
        answer(response, "ERROR: Certificate not received");
        return -1;
    }
    if (take_server_response(server, response) != 0) return -1;
    vlist_list* certificate = certificate_children(server);
    if (!certificate) {
        answer(response, "ERROR: No cfgstoredata received");
        return -1;
    }
    if (store_server_certificate(*certificate, session, response) == 0) answer(response, "OK");
    return 0;
}

int handle_release_certificate(agent_session& session, vlist_list& reply, vlist_list& command) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    if (!delete_server_certificate(session)) {
        answer(response_of(reply), "ERROR: Unable to delete certificate");
        return -1;
    }
    answer(response_of(reply), "OK");
    return 0;
}

int handle_authenticate_user(agent_session& session, vlist_list& reply, vlist_list& command) {
    vlist_list server;
    return relay_to_server(session, reply, server, command);
}

int handle_change_user_password(agent_session& session, vlist_list& reply, vlist_list& command) {
    vlist_list server;
    return relay_to_server(session, reply, server, command);
}

int handle_secure_vnc_send_token(agent_session& session, vlist_list& reply, vlist_list& command) {
    vlist_list server;
    if (relay_to_server(session, reply, server, command) != 0) return -1;
    return plain_text(reply, "commandreply.response").starts_with("OK") ? 0 : -1;
}

int handle_get_dirlist_from_db(agent_session& session, vlist_list& reply, vlist_list& command) {
    return relay_with_tree(session, reply, command);
}

int handle_read_scheduled_job(agent_session& session, vlist_list& reply, vlist_list& command) {
    return relay_with_tree(session, reply, command);
}

int handle_set_job_state(agent_session& session, vlist_list& reply, vlist_list& command) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    vlist_node& response = response_of(reply);
    vlist_list server;
    if (leg.read(response, server, false) != 0 || take_server_response(server, response) != 0) return -1;
    answer(response, "OK");
    return 0;
}

int handle_set_file_state(agent_session& session, vlist_list& reply, vlist_list& command) {
    return handle_set_job_state(session, reply, command);
}

int handle_shutdown(agent_session& session, vlist_list& reply, vlist_list& command) {
    return power_handler(session, reply, command, true, POSTACTION_SHUTDOWN);
}

int handle_suspend(agent_session& session, vlist_list& reply, vlist_list& command) {
    return power_handler(session, reply, command, false, POSTACTION_SUSPEND);
}

int handle_reboot(agent_session& session, vlist_list& reply, vlist_list& command) {
    return power_handler(session, reply, command, false, POSTACTION_REBOOT);
}

int handle_reset_to_factory_defaults(agent_session& session, vlist_list& reply, vlist_list& command) {
    const int result =
        power_handler(session, reply, command, true, POSTACTION_FACTORY_RESET, "Failed to connect to rm server\n");
    if (result == 0) xplogErrA("System is reset to factory defaults now\n");
    return result;
}

int handle_write_runtime_information(agent_session& session, vlist_list& reply, vlist_list& command) {
    return power_handler(session, reply, command, true, 0);
}

int handle_release_thinclient(agent_session& session, vlist_list& reply, vlist_list& command) {
    ServerLeg leg(session);
    if (leg.open(reply, command) != 0) return -1;
    leg.drain();
    return release_device(session, response_of(reply));
}

int handle_partial_update(agent_session& session, vlist_list& reply, vlist_list& command) {
    const vlist_text url = vlist_get_text(command, "command.url");
    ServerLeg leg(session);
    if (leg.open(reply, command, false) != 0) return -1;
    leg.close();
    if (url) session.partial_update_url = vlist_unescape(*url);
    return set_and_answer(session, reply, POSTACTION_PARTIAL_UPDATE);
}

int handle_send_state(agent_session&, vlist_list&, vlist_list&) { return 0; }

int handle_update_firmware(agent_session&, vlist_list& reply, vlist_list&) {
    answer(response_of(reply), "Warning: Command not supported");
    return 0;
}

int handle_write_system_information(agent_session& session, vlist_list& reply, vlist_list& command) {
    vlist_list inventory;
    if (build_inventory_tree(inventory, session.runtime) != 0) {
        answer(response_of(reply), "ERROR: Failed to get system information");
        xplogErrA("Error: Failed to get system information");
        return -1;
    }
    ServerLeg leg(session);
    if (leg.open(reply, command, false) != 0) return -1;
    leg.send(inventory);
    leg.close();
    answer(response_of(reply), "OK");
    return 0;
}

int handle_notice_box(agent_session& session, vlist_list& reply, vlist_list& command) {
    const std::string version = plain_text(command, "command.protocolversion");
    session.protocol_version =
        version.empty() ? 3 : static_cast<std::uint32_t>(std::strtoul(version.c_str(), nullptr, 0));
    // Servers of protocol 4 or lower know this command only under its old word.
    if (session.protocol_version <= 4) vlist_set_text(command, "command.action", "release_certificate");
    ServerLeg leg(session);
    if (leg.open(reply, command, false, "ERROR: Failed to connect to rm server.\n") != 0) return -1;
    leg.close();
    const std::string message = plain_text(command, "command.message");
    if (!message.empty()) {
        std::wstring text = from_utf8(message);
        if (text.size() > 131072) text.resize(131072);
        // The message stays one argument, whatever quotes it holds.
        const std::wstring line = L"-m " + quote_argument(text, Quotes::always) + L" -t Information -mt INFORMATION";
        showMessage(line.c_str(), 0);
    }
    answer(response_of(reply), "OK");
    return 0;
}

}  // namespace vemo::agent
