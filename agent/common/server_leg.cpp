#include <cstdlib>

#include "agent/common/handlers.h"
#include "agent/common/messages.h"
#include "agent/common/tls.h"
#include "base/text.h"
#include "cfgstore/vlist/stream.h"
#include "hostutil/logging.h"

namespace vemo::agent {

int ServerLeg::open(vlist_list& reply, vlist_list& command, bool take_version, const char* failure_log) {
    if (take_version) {
        const std::string version = plain_text(command, "command.protocolversion");
        session_.protocol_version =
            version.empty() ? 3 : static_cast<std::uint32_t>(std::strtoul(version.c_str(), nullptr, 0));
    }
    if (open_server_leg(session_, stream_, response_of(reply), command) == 0) return 0;
    xplogErrA("%s", failure_log);
    return -1;
}

int ServerLeg::read(vlist_node& response, vlist_list& tree, bool wait) {
    if (wait && wait_for_server_data(session_.ssl, response) != 0) return -1;
    if (vlist_parse(stream_.get(), VLIST_COUNT_KEEPALIVES | VLIST_FIRST_CLASS, tree) == 0) return 0;
    tree = vlist_list();
    answer(response, "ERROR: Parsing of command reply failed");
    return -1;
}

bool ServerLeg::send(const vlist_list& tree) { return stream_ && vlist_send(stream_.get(), tree); }

void ServerLeg::drain() {
    if (!stream_) return;
    while (uio_get_byte(stream_.get()) >= 0) {
    }
}

void ServerLeg::close() {
    if (stream_ || session_.ssl.context) close_server_leg(session_, stream_);
}

int take_server_response(const vlist_list& server, vlist_node& response, std::string* text) {
    const vlist_text found = vlist_get_text(server, "commandreply.response");
    if (!found || found->empty()) {
        answer(response, "ERROR: Communication problem occured");
        return -1;
    }
    const std::string plain = vlist_unescape(*found);
    if (text) {
        *text = plain;
        return 0;
    }
    if (equals_nocase(plain, "OK")) return 0;
    answer(response, plain);
    return -1;
}

int relay_to_server(agent_session& session, vlist_list& reply, vlist_list& server, vlist_list& command) {
    ServerLeg leg(session);
    if (leg.open(reply, command, true, "ERROR: Failed to send command to rm server\n") != 0) return -1;
    vlist_node& response = response_of(reply);
    if (leg.read(response, server, true) != 0) return -1;
    const vlist_text text = vlist_get_text(server, "commandreply.response");
    if (!text) {
        answer(response, "ERROR: Invalid response from server");
        return -1;
    }
    response.value = *text;
    return 0;
}

}  // namespace vemo::agent
