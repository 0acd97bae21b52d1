#include "agent/cli/link.h"

#include <cstdio>

#include "agent/facts/base64.h"
#include "base/text.h"
#include "cfgstore/client/icnet.h"
#include "cfgstore/client/uio.h"
#include "cfgstore/vlist/stream.h"

namespace vemo::cli {
namespace {

constexpr int kConnectSeconds = 45;

constexpr response_row kResponses[] = {
    {"ERROR: Cannot connect to remote management server", 1, true},
    {"ERROR: SSL connect error", 2, true},
    {"ERROR: Certificate invalid", 3, true},
    {"ERROR: Client information not available", 4, true},
    {"ERROR: Failed to receive status message", 6, true},
    {"ERROR: Authorization failed", 7, true},
    {"ERROR: Protocol state invalid", 8, true},
    {"ERROR: Parsing reply of RM server", 9, true},
    {"ERROR: Parsing of command reply failed", 10, true},
    {"GET_SETTINGS_GENERAL_ERROR", 11, true},
    {"GET_SETTINGS_USER_NOT_FOUND", 12, false},
    {"GET_SETTINGS_INVALID_PW", 13, false},
    {"GET_SETTINGS_EXPIRED_PW", 14, false},
    {"CHANGE_PW_AUTH_FAILED", 15, false},
    {"CHANGE_PW_GENERAL_ERROR", 16, true},
    {"AUTHENTICATE_GENERAL_ERROR", 17, true},
    {"AUTHENTICATE_USER_NOT_FOUND", 18, false},
    {"AUTHENTICATE_INVALID_PW", 19, false},
    {"AUTHENTICATE_EXPIRED_PW", 20, false},
};

}  // namespace

std::optional<std::string> agent_reply::response() const {
    const vlist_text text = vlist_get_text(tree, "commandreply.response");
    if (!text) return std::nullopt;
    return vlist_unescape(*text);
}

void set_command_value(vlist_list& command, std::string_view name, std::string_view plain) {
    vlist_set_text(command, "command." + std::string(name), vlist_escape(plain));
}

void build_agent_command(vlist_list& command, std::string_view action, const server_entry& server) {
    // These three lead the command, whatever it holds already; the newest child of a class is written first.
    vlist_list& children = vlist_add_path(command, "command").children;
    for (const char* name : {"action", "serverport", "serverip"}) {
        if (const vlist_node* old = children.find(name)) children.remove(*old);
    }
    set_command_value(command, "serverip", server.address);
    set_command_value(command, "serverport", server.port);
    set_command_value(command, "action", action);
}

std::optional<std::string> wire_secret(std::string_view plain) { return base64_encode(vlist_escape(plain)); }

agent_reply send_to_agent(const vlist_list& command, int port) {
    agent_reply reply;
    const int socket = icnet_open_client_port_timeout("127.0.0.1", port, kConnectSeconds);
    if (socket == -1) return reply;
    uio_t* stream = uio_new_socket(socket, UIO_READ_BUFFERED | UIO_WRITE_BUFFERED);
    if (stream) {
        if (!vlist_send(stream, command)) std::fputs("Error: cannot send command to the RM agent.\n", stderr);
        if (vlist_parse(stream, VLIST_FIRST_CLASS, reply.tree) != 0) {
            std::fputs("Error: cannot read response from the RM agent.\n", stderr);
            // A reply that broke off confirms nothing, whatever part of it arrived.
            reply.tree = {};
        }
        uio_destroy(stream);
    }
    // The agent closes first.
    icnet_socket_close(socket);
    const std::optional<std::string> response = reply.response();
    reply.result = response && starts_with_nocase(*response, "OK") ? 0 : -1;
    return reply;
}

const response_row* find_response(std::string_view response) {
    for (const response_row& row : kResponses) {
        if (equals_nocase(row.text, response)) return &row;
    }
    return nullptr;
}

}  // namespace vemo::cli
