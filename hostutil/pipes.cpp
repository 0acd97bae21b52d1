#include "hostutil/pipes.h"

#include <cstdio>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/pipe_client.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kFailed = -1;
constexpr DWORD kMessageSize = 1024;

constexpr DWORD kControlPipeWaitMs = 5000;
constexpr int kFirstControlCode = 255;

constexpr wchar_t kMessengerPipe[] = L"\\\\.\\pipe\\messenger";
constexpr DWORD kMessengerWaitMs = 20'000;
constexpr size_t kLongestLine = 2047;

int fail(const wchar_t* message) {
    log_error(message, GetLastError());
    return kFailed;
}

UniqueHandle open_messenger() {
    for (;;) {
        // Services call this: whoever serves the pipe may learn who we are, but not act as us.
        UniqueHandle pipe(CreateFileW(kMessengerPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe) return pipe;
        if (GetLastError() != ERROR_PIPE_BUSY) {
            fail(L"Could not open pipe. GLE=%d\n");
            return {};
        }
        if (!WaitNamedPipeW(kMessengerPipe, kMessengerWaitMs)) {
            log_error(L"Could not open pipe: 20 second wait timed out.");
            return {};
        }
    }
}

int read_answer(HANDLE pipe) {
    wchar_t piece[kMessageSize / sizeof(wchar_t) + 1];
    DWORD size = 0;
    while (!ReadFile(pipe, piece, kMessageSize, &size, nullptr))
        if (GetLastError() != ERROR_MORE_DATA) return fail(L"ReadFile from pipe failed. GLE=%d\n");
    piece[size / sizeof(wchar_t)] = 0;
    return std::wcstol(piece, nullptr, 10);
}

int ask_messenger(const std::wstring& line) {
    const UniqueHandle pipe = open_messenger();
    if (!pipe) return kFailed;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr))
        return fail(L"SetNamedPipeHandleState failed. GLE=%d\n");
    if (!write_all(pipe.get(), utf16_bytes(line.substr(0, kLongestLine) + L'\0')))
        return fail(L"WriteFile to pipe failed. GLE=%d\n");
    return read_answer(pipe.get());
}

}  // namespace

int service_pipe_send(const wchar_t* pipe, int request, int value) {
    if (!pipe || request < SERVICE_PIPE_START_WORKER || request > SERVICE_PIPE_SHOW_DEVICE_INFORMATION) return kFailed;
    const int code = kFirstControlCode + request - SERVICE_PIPE_START_WORKER;
    char message[kMessageSize] = "";
    if (request == SERVICE_PIPE_STOP_WORKER_AND_WAIT)
        std::snprintf(message, sizeof message, "%d\t%d\t", code, value);
    else
        std::snprintf(message, sizeof message, "%d\t", code);

    // A stop with its wait is answered only once the worker has gone, so the reply has no bound of its own.
    const std::optional<std::string> reply = guarded(std::optional<std::string>(), [&] {
        return call_pipe(pipe, std::string_view(message, kMessageSize), kMessageSize, kControlPipeWaitMs, INFINITE);
    });
    return reply ? std::strtol(reply->c_str(), nullptr, 10) : kFailed;
}

int showMessage(const wchar_t* line, int blocked) {
    if (!line) return kFailed;
    return guarded(kFailed, [&] { return ask_messenger(std::wstring(blocked ? L"blocked " : L"") + line); });
}
