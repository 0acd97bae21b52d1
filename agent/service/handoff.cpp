#include "agent/service/service.h"

#include <cstdio>
#include <string>

#include "agent/common/handoff.h"
#include "base/command_line.h"
#include "base/handles.h"
#include "base/pipe_server.h"
#include "base/process.h"
#include "base/security.h"
#include "hostutil/convenience.h"
#include "hostutil/logging.h"
#include "hostutil/service_host.h"

namespace vemo::agent {
namespace {

constexpr DWORD kLongestConnectWait = 30'000;

// Waits until the started worker opens the pipe; false when it ends, a stop comes or the time runs out first.
bool wait_for_worker(HANDLE pipe, const Process& worker) {
    const UniqueHandle event = make_event();
    if (!event) {
        xplogErrA("CreateEvent failed! lasterror: %i", static_cast<int>(GetLastError()));
        return false;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    if (ConnectNamedPipe(pipe, &overlapped)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) {
        xplogErrA("ConnectNamedPipe failed! ERROR_PIPE_CONNECTED");
        return true;
    }
    if (error != ERROR_IO_PENDING) return false;
    const HANDLE objects[] = {event.get(), worker.handle()};
    const DWORD waited = WaitForMultipleObjects(2, objects, FALSE, kLongestConnectWait);
    DWORD transferred = 0;
    if (waited == WAIT_OBJECT_0) {
        if (GetOverlappedResult(pipe, &overlapped, &transferred, FALSE)) return true;
        xplogErrA("GetOverlappedResult failed! lasterror: %i", static_cast<int>(GetLastError()));
        return false;
    }
    if (waited == WAIT_TIMEOUT) {
        xplogErrA("WaitForSingleObject failed! Timout occured!");
    } else {
        xplogErrA("WaitForSingleObject failed! lasterror: %i", static_cast<int>(GetLastError()));
    }
    CancelIo(pipe);
    GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
    return false;
}

bool write_piece(HANDLE pipe, const void* data, DWORD size, const char* failure) {
    const UniqueHandle event = make_event();
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    DWORD written = 0;
    const bool done = WriteFile(pipe, data, size, &written, &overlapped) ||
                      (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(pipe, &overlapped, &written, TRUE));
    if (done && written == size) return true;
    xplogErrA(failure, static_cast<int>(GetLastError()));
    return false;
}

std::string device_text(const agent_session& session) {
    std::string text = session.product_id.value_or("") + ";" + session.product_name.value_or("") + ";" +
                       session.firmware_version.value_or("") + ";" + session.firmware_magic.value_or("");
    if (text.size() > kHandoffTextLimit) text.resize(kHandoffTextLimit);
    return text;
}

int hand_over(SOCKET listener, HANDLE pipe, const Process& worker, const agent_session& session) {
    WSAPROTOCOL_INFOA protocol{};
    if (WSADuplicateSocketA(listener, worker.id(), &protocol) != 0) {
        xplogErrA("WSADuplicateSocket failed! lasterror: %i", WSAGetLastError());
        return -1;
    }
    if (!wait_for_worker(pipe, worker)) return -1;
    // Whoever else opened the pipe first gets nothing of the socket.
    ULONG client = 0;
    if (!GetNamedPipeClientProcessId(pipe, &client) || client != worker.id()) {
        xplogErrA("Error: the hand-off pipe was opened by process %lu, not by the worker",
                  static_cast<unsigned long>(client));
        return -1;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(listener);
    const std::string text = device_text(session);
    if (!write_piece(pipe, &value, sizeof value, "WriteFile socket descriptor failed! lasterror: %i") ||
        !write_piece(pipe, &protocol, sizeof protocol,
                     "WriteFile protocol information structure failed! lasterror: %i") ||
        !write_piece(pipe, text.data(), static_cast<DWORD>(text.size()),
                     "WriteFile agent info buffer failed! lasterror: %i"))
        return -1;
    if (!FlushFileBuffers(pipe)) {
        xplogErrA("FlushFileBuffers failed! lasterror: %i", static_cast<int>(GetLastError()));
        return -1;
    }
    return 0;
}

}  // namespace

UniqueHandle create_worker_pipe() {
    // The workers run as we do, so nobody else need open the pipe: a user who could would stop every hand-off.
    SecurityAttributes security(kAdministratorsOnly);
    if (!security) return {};
    // A name made by another process first is not ours to serve.
    return only_first_instance(UniqueHandle(
        CreateNamedPipeA(kWorkerPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                         PIPE_UNLIMITED_INSTANCES, kWorkerPipeBuffer, kWorkerPipeBuffer, 500, security.get())));
}

int hand_off_to_worker(SOCKET listener, HANDLE pipe, int mode, const agent_session& session, Workers& workers) {
    const std::wstring program = path_of(L"fleet_worker_exe", L"C:\\VEMO\\bin\\fleet_worker.exe");
    ProcessOptions options;
    options.application = program;
    std::optional<Process> worker =
        Process::start(quote_argument(program, Quotes::always) + (mode == 0 ? L" -c agent" : L" -c local"), options);
    if (!worker) {
        xplogErrA("CreateProcess failed! lasterror: %i", static_cast<int>(GetLastError()));
        return -1;
    }
    const int result = hand_over(listener, pipe, *worker, session);
    if (!DisconnectNamedPipe(pipe) && result == 0) {
        xplogErrA("DisconnectNamedPipe failed! lasterror: %i", static_cast<int>(GetLastError()));
    }
    if (result != 0) worker->terminate(0);
    workers.add(std::move(*worker));
    return result;
}

}  // namespace vemo::agent
