// fleet_worker: serves one connection that the agent service handed over, and ends.
#include <winsock2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "agent/common/error_logs.h"
#include "agent/common/handoff.h"
#include "agent/common/sockets.h"
#include "agent/common/tls.h"
#include "agent/worker/worker.h"
#include "base/boundary.h"
#include "base/text.h"
#include "hostutil/logging.h"

namespace vemo::agent {
namespace {

void worker_usage() {
    std::puts("fleet_worker.exe -h:            prints this help");
    std::puts("fleet_worker.exe -c agent:      executes agent commands");
    std::puts("fleet_worker.exe -c local:      executes local commands");
}

[[noreturn]] void give_up() {
    sock_cleanup();
    ExitProcess(static_cast<UINT>(-1));
}

HANDLE open_handoff_pipe() {
    for (;;) {
        // Whoever serves the name may learn who we are, but not act as us.
        const HANDLE pipe = CreateFileA(kWorkerPipe, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) return pipe;
        if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(kWorkerPipe, 1000)) give_up();
    }
}

bool read_exactly(HANDLE pipe, void* data, DWORD size, const char* failure) {
    DWORD done = 0;
    while (done < size) {
        DWORD read = 0;
        if (!ReadFile(pipe, static_cast<char*>(data) + done, size - done, &read, nullptr) || read == 0) {
            xplogErrA(failure, static_cast<int>(GetLastError()));
            return false;
        }
        done += read;
    }
    return true;
}

void take_device_texts(agent_session& session, const std::string& text) {
    const std::vector<std::string> fields = split(text, ';');
    Text* const targets[] = {&session.product_id, &session.product_name, &session.firmware_version,
                             &session.firmware_magic};
    for (size_t i = 0; i < std::size(targets) && i < fields.size(); ++i) *targets[i] = fields[i];
    session.firmware_type = "xp";
}

SOCKET receive_worker_handoff(agent_session& session) {
    const HANDLE pipe = open_handoff_pipe();
    std::uint32_t ignored = 0;
    WSAPROTOCOL_INFOA protocol{};
    std::string text(kHandoffTextLimit + 1, '\0');
    read_exactly(pipe, &ignored, sizeof ignored, "ReadFile (socket) failed! LastErrorCode: %i");
    read_exactly(pipe, &protocol, sizeof protocol, "ReadFile (protocol) failed! LastErrorCode: %i");
    DWORD read = 0;
    if (!ReadFile(pipe, text.data(), kHandoffTextLimit, &read, nullptr))
        xplogErrA("ReadFile (agent info) failed! LastErrorCode: %i", static_cast<int>(GetLastError()));
    text.resize(read);
    take_device_texts(session, text);
    const SOCKET socket = WSASocketA(AF_INET, SOCK_STREAM, 0, &protocol, 0, WSA_FLAG_OVERLAPPED);
    if (socket == INVALID_SOCKET) give_up();
    CloseHandle(pipe);
    return socket;
}

int accept_session(SOCKET listener, const agent_session& session_template, bool local) {
    if (sock_wait_readable(listener, 0) <= 0) return 0;  // another worker has taken it
    std::string peer;
    const SOCKET socket = sock_accept(listener, local ? nullptr : &peer);
    if (socket == INVALID_SOCKET) {
        if (!local) xplogErrA("agent_sock: INVALID_SOCKET");
        return 0;
    }
    agent_session session = session_template;
    session.socket = socket;
    session.peer_address = peer;
    session.real_peer = peer;
    return local ? serve_local_session(session) : serve_agent_session(session);
}

int worker_main(int count, wchar_t** arguments) {
    xplogProcessName = "fleet_worker";
    log_library_errors();
    if (count < 3) {
        if (count == 2 && std::wstring_view(arguments[1]) != L"-h") return 0;
        worker_usage();
        return 0;
    }
    if (std::wstring_view(arguments[1]) != L"-c") return 0;
    agent_config config;
    if (read_agent_config(config) != 0) {
        xplogErrA("Unable to read configuration file\n");
        return -1;
    }
    if (const int started = sock_startup(); started != 0) {
        xplogErrA("WSAStartup failed: %d\n", started);
        return -1;
    }
    ssl_init();
    const SOCKET listener = receive_worker_handoff(config.session_template);
    const std::wstring_view mode = arguments[2];
    int ended = 0;
    if (mode == L"agent") {
        ended = accept_session(listener, config.session_template, false);
    } else if (mode == L"local") {
        ended = accept_session(listener, config.session_template, true);
    } else {
        xplogErrA("No valid command line option");
    }
    ssl_cleanup();
    sock_cleanup();
    return ended;
}

}  // namespace
}  // namespace vemo::agent

int wmain(int count, wchar_t** arguments) {
    return vemo::guarded(-1, [&] { return vemo::agent::worker_main(count, arguments); });
}
