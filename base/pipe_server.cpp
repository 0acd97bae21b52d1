#include "base/pipe_server.h"

#include "base/boundary.h"
#include "base/security.h"
#include "base/text.h"

namespace vemo {
namespace {

constexpr DWORD kClientTimeoutMs = 5000;

// Pipe operations that a stop or a time-out can end. Each returns a Windows error code.
class StoppablePipe {
public:
    StoppablePipe(HANDLE pipe, HANDLE stop_event) : pipe_(pipe), stop_event_(stop_event) {}

    DWORD accept() {
        const DWORD error = complete(ConnectNamedPipe(pipe_, begin()), INFINITE);
        // A client that has written and gone already has still left its message.
        return error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA ? ERROR_SUCCESS : error;
    }

    DWORD read(std::string& message, DWORD room) {
        message.resize(room);
        const DWORD error = complete(ReadFile(pipe_, message.data(), room, nullptr, begin()), kClientTimeoutMs);
        message.resize(transferred_);
        return error;
    }

    DWORD write(std::string_view message) {
        const auto size = static_cast<DWORD>(message.size());
        return complete(WriteFile(pipe_, message.data(), size, nullptr, begin()), kClientTimeoutMs);
    }

private:
    OVERLAPPED* begin() {
        transferred_ = 0;
        operation_ = {};
        operation_.hEvent = done_.get();
        return &operation_;
    }

    DWORD complete(BOOL finished, DWORD timeout_ms) {
        // The start of a long message is a result too.
        finished = finished || GetLastError() == ERROR_MORE_DATA;
        if (!finished && GetLastError() != ERROR_IO_PENDING) return GetLastError();
        const HANDLE events[] = {done_.get(), stop_event_};
        const DWORD woken = finished ? WAIT_OBJECT_0 : WaitForMultipleObjects(2, events, FALSE, timeout_ms);
        if (woken != WAIT_OBJECT_0) CancelIo(pipe_);
        if (GetOverlappedResult(pipe_, &operation_, &transferred_, TRUE)) return ERROR_SUCCESS;
        return woken == WAIT_TIMEOUT ? WAIT_TIMEOUT : GetLastError();
    }

    HANDLE pipe_;
    HANDLE stop_event_;
    UniqueHandle done_ = make_event();
    OVERLAPPED operation_{};
    DWORD transferred_ = 0;
};

UniqueHandle create_pipe(const PipeServer& server) {
    std::optional<SecurityAttributes> security;
    if (!server.security && server.access && !security.emplace(server.access)) return {};
    SECURITY_ATTRIBUTES* const attributes = server.security ? server.security : security ? security->get() : nullptr;
    return UniqueHandle(CreateNamedPipeW(server.name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_REJECT_REMOTE_CLIENTS,
                                         PIPE_UNLIMITED_INSTANCES, server.buffer_size, server.buffer_size,
                                         kClientTimeoutMs, attributes));
}

void serve_client(const PipeServer& server, StoppablePipe& client) {
    std::string message;
    const DWORD error = client.read(message, server.buffer_size);
    if (error && !(error == ERROR_MORE_DATA && server.cuts_long_messages)) {
        if (server.on_refusal && error != ERROR_OPERATION_ABORTED) server.on_refusal(error);
        return;
    }
    const std::optional<std::string> reply = server.on_request(message);
    // Disconnecting drops an unread reply, so wait for the client to hang up. FlushFileBuffers could wait for ever.
    if (reply && client.write(*reply) == ERROR_SUCCESS) client.read(message, server.buffer_size);
}

}  // namespace

DWORD PipeServer::serve(HANDLE stop_event) const {
    const UniqueHandle pipe = create_pipe(*this);
    if (!pipe) return GetLastError();
    StoppablePipe client(pipe.get(), stop_event);
    while (!is_signalled(stop_event)) {
        if (const DWORD error = client.accept()) return is_signalled(stop_event) ? ERROR_SUCCESS : error;
        guarded([&] { serve_client(*this, client); });
        DisconnectNamedPipe(pipe.get());
    }
    return ERROR_SUCCESS;
}

std::optional<ControlRequest> parse_control_request(std::string_view message) {
    message = message.substr(0, message.find('\0'));
    if (message.ends_with('\t')) message.remove_suffix(1);
    const std::vector<std::string> fields = split(message, '\t');
    const auto code = parse_number<int>(fields.front());
    if (!code) return std::nullopt;
    return ControlRequest{*code, {fields.begin() + 1, fields.end()}};
}

}  // namespace vemo
