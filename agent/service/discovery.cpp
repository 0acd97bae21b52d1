#include "agent/service/service.h"

#include <atomic>

#include "agent/common/messages.h"
#include "agent/common/sockets.h"
#include "agent/service/notes.h"
#include "base/text.h"
#include "base/thread.h"
#include "hostutil/logging.h"

namespace vemo::agent {
namespace {

constexpr std::string_view kScan = "<vemo_scan>";
constexpr std::string_view kOnline = "<vemo_online>";

// Anybody on the network can send scans, each of which costs a thread and a look at the adapters: only this many
// are answered at once, and a scan that comes while all of them are busy is dropped.
constexpr int kReplyThreads = 4;

std::atomic<int> busy_replies = 0;

// The service thread alone uses it.
OccasionalNote dropped_scans("Discovery busy: %u scan(s) dropped\n");

void discovery_reply_thread(agent_session session, sockaddr_in peer) {
    const cfg::UniqueStream stream(uio_new_udp_socket(static_cast<int>(session.socket), &peer, UIO_WRITE_BUFFERED));
    if (!stream || send_agentinfo(stream.get(), session) != 0) xplogErrA("Failed to set up info packet\n");
    --busy_replies;
}

int answer_scan(SOCKET socket, const agent_session& session, const sockaddr_in& sender) {
    if (busy_replies >= kReplyThreads) {
        dropped_scans.count();
        return -1;
    }
    agent_session copy = session;
    copy.socket = socket;
    copy.peer_address = dotted(sender);
    copy.server_port = ntohs(sender.sin_port);
    ++busy_replies;
    if (!start_detached([copy = std::move(copy), sender] { discovery_reply_thread(copy, sender); })) {
        --busy_replies;
        xplogErrA("Cannot start thread for data communication\n");
        return -1;
    }
    return 0;
}

}  // namespace

void note_dropped_scans() { dropped_scans.tick(); }

int handle_info_datagram(SOCKET socket, const agent_session& session, const std::string& hardware_address) {
    char buffer[100] = {};
    sockaddr_in sender{};
    int sender_size = sizeof sender;
    const int received =
        recvfrom(socket, buffer, sizeof buffer - 1, 0, reinterpret_cast<sockaddr*>(&sender), &sender_size);
    if (received < 0) {
        xplogErrA("Error: can't read from info socket: %ld err=%ld\n", static_cast<long>(socket),
                  static_cast<long>(WSAGetLastError()));
        return -1;
    }
    const std::string_view datagram(buffer, static_cast<size_t>(received));
    if (starts_with_nocase(datagram, kScan)) return answer_scan(socket, session, sender);
    if (!starts_with_nocase(datagram, kOnline)) return -1;
    if (contains(datagram, "hwaddr")) {
        // A server that asks for an address is answered only by that device, never by one without an address.
        if (hardware_address.empty() || !contains_nocase(datagram, hardware_address)) return -1;
    } else {
        xplogDbgA("old behavior to be backward compatible with very old rms");
    }
    sendto(socket, "<OK>", 4, 0, reinterpret_cast<const sockaddr*>(&sender), sender_size);
    return 0;
}

}  // namespace vemo::agent
