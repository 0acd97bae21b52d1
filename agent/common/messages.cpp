#include "agent/common/messages.h"

#include <windows.h>

#include <cstdlib>

#include "agent/common/sockets.h"
#include "agent/common/tls.h"
#include "agent/facts/base64.h"
#include "agent/facts/runtime_info.h"
#include "agent/facts/state_files.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "cfgstore/vlist/stream.h"
#include "hostutil/logging.h"

namespace vemo::agent {
namespace {

constexpr int kLegReadFlags = VLIST_COUNT_KEEPALIVES | VLIST_FIRST_CLASS;

void add_value(vlist_list& tree, const std::string& path, const std::string& plain) {
    vlist_set_text(tree, path, vlist_escape(plain));
}

bool ca_file_usable(const agent_session& session) {
    if (!session.ssl.certificate_file) return false;
    const std::wstring path = from_utf8(*session.ssl.certificate_file);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

int leg_failed(agent_session& session, vlist_node& response, const char* text, int result) {
    answer(response, text);
    ssl_free(&session.ssl);
    return result;
}

void note_jobs_of(const vlist_list& answer_tree, const agent_session& session) {
    const auto note = [&](const vlist_list& tree, const std::string& base) {
        const std::string job = plain_text(tree, base + ".jobid");
        const std::string name = plain_text(tree, base + ".commandname");
        if (job.empty() || name.empty()) return;
        write_job_file(name, job);
        if (session.local && equals_nocase(plain_text(tree, base + ".jobstate"), "in progress"))
            write_shutdown_marker();
    };
    note(answer_tree, "connectionstate.scheduled_command");
    if (vlist_node* boot = vlist_find(answer_tree, "connectionstate.bootcommands")) {
        std::vector<std::string> names;
        for (const vlist_node& child : boot->children) names.push_back(child.name);
        // The list holds the newest first; the server wrote them in the other order.
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            note(answer_tree, "connectionstate.bootcommands." + *name);
    }
}

}  // namespace

void answer(vlist_node& response, std::string_view text) { response.value = vlist_escape(text); }

std::string plain_text(const vlist_list& tree, std::string_view path) {
    const vlist_text text = vlist_get_text(tree, path);
    return text ? vlist_unescape(*text) : std::string();
}

bool has_text(const vlist_list& tree, std::string_view path) {
    const vlist_text text = vlist_get_text(tree, path);
    return text && !text->empty();
}

vlist_list make_hello() {
    vlist_list hello;
    vlist_set_text(hello, "connectionstate.protocolversion", "5");
    vlist_set_text(hello, "connectionstate.response", "OK");
    return hello;
}

int send_agentinfo(uio_t* stream, const agent_session& session) {
    const RuntimeInfo facts = collect_runtime_info(RUNTIME_NETWORK);
    if (!facts) return -1;
    const std::pair<const char*, const Text*> fields[] = {{"hwaddr", &facts->hwaddr},
                                                          {"productname", &session.product_name},
                                                          {"firmwareversion", &session.firmware_version},
                                                          {"name", &facts->hostname},
                                                          {"ip", &facts->address},
                                                          {"productid", &session.product_id},
                                                          {"firmwaretype", &session.firmware_type}};
    std::string text = "<vlist><agentinfo>";
    for (const auto& [name, value] : fields) text += std::string(name) + "=<" + value->value_or("") + ">";
    text += std::string("sslcert=<") + (ca_file_usable(session) ? "true" : "false") + ">";
    text += "agentversion=<5></agentinfo></vlist>";
    (void)cfg::queue_text(stream, text);
    return uio_flush(stream);
}

int wait_for_server_data(agent_ssl& handle, vlist_node& response) {
    constexpr int kStep = 15, kLongest = 180;
    for (int waited = 0; waited < kLongest; waited += kStep) {
        const int result = sock_wait_readable(handle.socket, kStep);
        if (result > 0) return 0;
        if (result < 0) {
            answer(response, "ERROR: Server connection broken");
            return -1;
        }
    }
    answer(response, "ERROR: Connection timed out");
    return -1;
}

int build_client_info(vlist_list& tree, agent_session& session) {
    if (!session.runtime) return -1;
    const runtime_info& facts = *session.runtime;
    std::string tag;
    {
        cfg::Session store;
        if (store) {
            const auto reading = store.get(std::string("system.remotemanager.krt_structure_tag"));
            if (reading) {
                tag = *reading;
            } else if (reading.failed()) {
                xplogErrA("Could not get cfgstored value %s err: %i", "system.remotemanager.krt_structure_tag",
                          reading.code());
            }
        }
    }
    if (!tag.empty()) {
        std::string encoded;
        if (base64_encode_text(tag.c_str(), encoded) != 0) return -1;
        add_value(tree, "krt_structure_tag", encoded);
    }
    if (!session.agent_id) session.agent_id = kDefaultAgentId;
    const std::string info = "vlist.agentinfo.";
    add_value(tree, info + "hwaddr", facts.hwaddr.value_or(""));
    add_value(tree, info + "name", facts.hostname.value_or(""));
    add_value(tree, info + "ip", facts.address.value_or(""));
    add_value(tree, info + "protocolversion", "5");
    add_value(tree, info + "rmagentid", *session.agent_id);
    add_value(tree, info + "agentversion", "5");
    add_value(tree, info + "firmwareversion", session.firmware_version.value_or(""));
    add_value(tree, info + "productname", session.product_name.value_or(""));
    add_value(tree, info + "firmwaretype", "XP");
    add_value(tree, info + "productid", session.product_id.value_or(""));
    if (session.firmware_magic) add_value(tree, info + "firmware_magic", *session.firmware_magic);
    std::string key;
    if (session.terminal_key_file && read_terminal_key(key, 128, from_utf8(*session.terminal_key_file)) == 0) {
        add_value(tree, info + "terminalkey", key);
    } else {
        xplogErrA("Unable to read or create terminalkey\n");
    }
    const std::pair<const char*, const Text*> uptime[] = {{"lastboottime", &facts.lastboot},
                                                          {"total_uptime", &facts.uptime},
                                                          {"total_usage", &facts.total_usage},
                                                          {"custom_firmwarename", &facts.custom_firmwarename}};
    for (const auto& [name, value] : uptime) {
        if (*value) add_value(tree, info + name, **value);
    }
    return 0;
}

int open_server_leg(agent_session& session, cfg::UniqueStream& stream, vlist_node& response, vlist_list& tree) {
    agent_ssl& handle = session.ssl;
    if (ssl_setup(&handle, SSL_SETUP_CONTEXT) != 0) {
        xplogErrA("ERROR: Failed to create SSL context\n");
        answer(response, "ERROR: Failed to create SSL context");
        return -1;
    }
    if (!handle.certificate_file ||
        SSL_CTX_load_verify_locations(handle.context, handle.certificate_file->c_str(), nullptr) != 1) {
        xplogErrA("Server certificate error\n");
        return leg_failed(session, response, "ERROR: Certificate invalid", -2);
    }
    session.verify = true;
    if (ssl_connect_socket(&handle, session.peer_address, session.server_port) != 0) {
        xplogErrA("ERROR: Cannot connect to remote management server\n");
        return leg_failed(session, response, "ERROR: Cannot connect to remote management server", -1);
    }
    if (wait_for_server_data(handle, response) != 0) {
        ssl_free(&handle);
        return -2;
    }
    char status[10];
    if (recv(handle.socket, status, sizeof status, 0) == SOCKET_ERROR)
        return leg_failed(session, response, "ERROR: Failed to receive status message", -2);
    if (ssl_client_handshake(&handle) != 0) return leg_failed(session, response, "ERROR: SSL connect error", -2);
    sock_set_recv_timeout(handle.socket, 30);
    sock_set_send_timeout(handle.socket, 30);
    if (ssl_check_peer(&handle) != 0) {
        xplogErrA("Server certificate error\n");
        return leg_failed(session, response, "ERROR: Certificate invalid", -2);
    }
    if (build_client_info(tree, session) != 0)
        return leg_failed(session, response, "ERROR: Client information not available", -2);
    const std::string job = plain_text(tree, "command.scheduled_command.jobid");
    const std::string job_name = plain_text(tree, "command.scheduled_command.commandname");
    if (!job.empty() && !job_name.empty()) write_job_file(job_name, job);

    stream.reset(uio_new_ssl(&handle, cfg::kReadAndWrite));
    vlist_list reply;
    if (!stream || !vlist_send(stream.get(), tree) || vlist_parse(stream.get(), kLegReadFlags, reply) != 0) {
        xplogErrA("ERROR: Parsing reply of RM server\n");
        stream.reset();
        return leg_failed(session, response, "ERROR: Parsing reply of RM server", -1);
    }
    const std::string state = plain_text(reply, "connectionstate.response");
    if (state.empty()) {
        stream.reset();
        return leg_failed(session, response, "ERROR: Protocol state invalid", -2);
    }
    if (session.local ? state != "UNCHECKED" : !state.starts_with("OK")) {
        // A refusal must never read as success to the one who asked.
        stream.reset();
        return leg_failed(session, response, state.starts_with("OK") ? "ERROR: Protocol state invalid" : state.c_str(),
                          -3);
    }
    note_jobs_of(reply, session);
    if (has_text(reply, "connectionstate.firmwareinfo"))
        session.registered = equals_nocase(plain_text(reply, "connectionstate.firmwareinfo"), "registered");
    const std::string version = plain_text(reply, "connectionstate.protocolversion");
    session.protocol_version =
        version.empty() ? 3 : static_cast<std::uint32_t>(std::strtoul(version.c_str(), nullptr, 0));
    if (session.protocol_version <= 2) {
        stream->latin1 = 1;
    } else if (equals_nocase(plain_text(tree, "command.action"), "get_settings_on_boot")) {
        const std::string theirs = plain_text(reply, "connectionstate.machinefacts_checksum");
        if (!theirs.empty() && session.runtime && session.runtime->checksum && theirs != *session.runtime->checksum)
            session.inventory_changed = true;
    }
    return 0;
}

int agent_id_listed(const vlist_node& node, const agent_session& session) {
    if (!session.agent_id) return 0;
    for (const vlist_node& child : node.children) {
        if (child.value && vlist_unescape(*child.value) == *session.agent_id) return 0;
    }
    return -1;
}

void close_server_leg(agent_session& session, cfg::UniqueStream& stream) {
    stream.reset();
    ssl_free(&session.ssl);
}

}  // namespace vemo::agent
