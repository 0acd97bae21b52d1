#include "agent/worker/worker.h"

#include "agent/common/deadline_source.h"
#include "agent/common/dispatch.h"
#include "agent/common/handoff.h"
#include "agent/common/messages.h"
#include "agent/common/sockets.h"
#include "base/handles.h"
#include "base/text.h"
#include "base/thread.h"
#include "cfgstore/vlist/stream.h"
#include "hostutil/logging.h"

namespace vemo::agent {
namespace {

// A stranger who connects and then says nothing, or almost nothing, must not keep a worker for ever.
constexpr std::uint32_t kLongestCommandWait = 180'000;

CommandRead read_command(uio_t* stream, SOCKET socket, vlist_list& command) {
    StreamSource bytes(stream);
    const auto set_wait = [socket](std::uint32_t wait) {
        const DWORD timeout = wait;
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    };
    const auto now = [] { return GetTickCount64(); };
    const CommandRead read = read_command_within(bytes, kLongestCommandWait, now, set_wait, command);
    // The service counts commands that are too large, so that a flood of them is not a flood in the log.
    if (read == CommandRead::failed) xplogErrA("Error while parsing command\n");
    return read;
}

int exit_code_of(CommandRead read) { return read == CommandRead::too_large ? kExitCommandTooLarge : 0; }

// One blank every 15.1 s while the command runs; the event ends it at once when the command is done.
void keepalive_thread(const agent_session& session, HANDLE done) {
    constexpr DWORD kInterval = 15'100;
    while (session.busy && !is_signalled(done, kInterval)) {
        if (!session.busy || !sock_send_keepalive(session.socket)) return;
    }
}

void close_connection(agent_session& session) {
    sock_close(session.socket);
    session.socket = INVALID_SOCKET;
}

}  // namespace

int serve_agent_session(agent_session& session) {
    cfg::UniqueStream stream(uio_new_socket(static_cast<int>(session.socket), cfg::kReadAndWrite));
    vlist_list command;
    const CommandRead read = stream && vlist_send(stream.get(), make_hello())
                                 ? read_command(stream.get(), session.socket, command)
                                 : CommandRead::failed;
    if (read != CommandRead::read) {
        stream.reset();
        close_connection(session);
        return exit_code_of(read);
    }
    if (equals_nocase(command.begin()->name, "vemo_scan")) {
        send_agentinfo(stream.get(), session);
        stream.reset();
        close_connection(session);
        return 0;
    }
    session.busy = true;
    const UniqueHandle done = make_event();
    UniqueHandle keepalive;
    if (done) keepalive = start_thread([&session, &done] { keepalive_thread(session, done.get()); });
    if (!keepalive) xplogErrA("Cannot start keepalive thread\n");
    vlist_list reply;
    dispatch_agent_command(command, session, reply);
    command = vlist_list();
    session.busy = false;
    if (keepalive) {
        SetEvent(done.get());
        join_thread(keepalive);
    }
    sock_set_send_timeout(session.socket, 30);
    vlist_send(stream.get(), reply);
    stream.reset();
    close_connection(session);
    run_post_actions(session);
    return 0;
}

int serve_local_session(agent_session& session) {
    session.local = true;
    cfg::UniqueStream stream(uio_new_socket(static_cast<int>(session.socket), cfg::kReadAndWrite));
    vlist_list command;
    const CommandRead read = stream ? read_command(stream.get(), session.socket, command) : CommandRead::failed;
    if (read != CommandRead::read) {
        stream.reset();
        close_connection(session);
        return exit_code_of(read);
    }
    vlist_list reply;
    dispatch_agent_command(command, session, reply);
    command = vlist_list();
    vlist_send(stream.get(), reply);
    stream.reset();
    close_connection(session);
    return 0;
}

}  // namespace vemo::agent
