#include "base/pipe_client.h"

namespace vemo {
namespace {

// Ends an overlapped operation that `started` began, waiting at most `timeout_ms`.
bool finish(HANDLE pipe, OVERLAPPED& operation, BOOL started, DWORD timeout_ms, DWORD& transferred) {
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    if (!started && WaitForSingleObject(operation.hEvent, timeout_ms) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        GetOverlappedResult(pipe, &operation, &transferred, TRUE);
        SetLastError(WAIT_TIMEOUT);
        return false;
    }
    return GetOverlappedResult(pipe, &operation, &transferred, FALSE);
}

}  // namespace

UniqueHandle open_pipe(const std::wstring& name, DWORD access, DWORD wait_ms) {
    const ULONGLONG deadline = GetTickCount64() + wait_ms;
    for (;;) {
        UniqueHandle pipe(CreateFileW(name.c_str(), access, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe || GetLastError() != ERROR_PIPE_BUSY) return pipe;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline || !WaitNamedPipeW(name.c_str(), static_cast<DWORD>(deadline - now))) {
            SetLastError(ERROR_PIPE_BUSY);
            return {};
        }
    }
}

bool write_pipe(HANDLE pipe, std::string_view bytes, DWORD timeout_ms) {
    const UniqueHandle done = make_event();
    if (!done) return false;
    OVERLAPPED operation{};
    operation.hEvent = done.get();
    DWORD written = 0;
    const auto size = static_cast<DWORD>(bytes.size());
    const BOOL started = WriteFile(pipe, bytes.data(), size, nullptr, &operation);
    return finish(pipe, operation, started, timeout_ms, written) && written == size;
}

std::optional<std::string> read_pipe(HANDLE pipe, DWORD room, DWORD timeout_ms) {
    const UniqueHandle done = make_event();
    if (!done) return std::nullopt;
    OVERLAPPED operation{};
    operation.hEvent = done.get();
    std::string message(room, '\0');
    DWORD size = 0;
    const BOOL started = ReadFile(pipe, message.data(), room, nullptr, &operation);
    if (!finish(pipe, operation, started, timeout_ms, size)) return std::nullopt;
    message.resize(size);
    return message;
}

std::optional<std::string> call_pipe(const std::wstring& name, std::string_view request, DWORD reply_room,
                                     DWORD wait_ms, DWORD reply_timeout_ms) {
    const UniqueHandle pipe = open_pipe(name, GENERIC_READ | GENERIC_WRITE, wait_ms);
    if (!pipe) return std::nullopt;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) return std::nullopt;
    if (!write_pipe(pipe.get(), request, reply_timeout_ms)) return std::nullopt;
    return read_pipe(pipe.get(), reply_room, reply_timeout_ms);
}

}  // namespace vemo
