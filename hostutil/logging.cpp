#include "hostutil/logging.h"

#include <cstdio>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/pipe_client.h"
#include "base/security.h"
#include "base/text.h"
#include "hostutil/internal.h"
#include "hostutil/late_imports.h"
#include "hostutil/opening.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr wchar_t kSwitchesKey[] = L"SYSTEM\\VEMO";
constexpr size_t kMessageSize = 1000;

enum Destinations : DWORD { kNowhere, kEventLog, kLogFile, kBoth };

struct Level {
    const wchar_t* word;
    WORD event_type;
};

constexpr Level kLevels[] = {
    {L"DEBUG ", EVENTLOG_INFORMATION_TYPE},
    {L"INFO ", EVENTLOG_INFORMATION_TYPE},
    {L"ERROR ", EVENTLOG_ERROR_TYPE},
    {L"Warning ", EVENTLOG_WARNING_TYPE},
};

bool is_level(int level) { return level >= 0 && level < std::ssize(kLevels); }

DWORD read_switch(const wchar_t* name) { return read_dword(HKEY_LOCAL_MACHINE, kSwitchesKey, name).value_or(0); }

// Time, log name, level word and message. The first three end in a blank of their own.
std::vector<std::wstring> line_parts(const wchar_t* log_name, const wchar_t* message, int level) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {
        format(L"%02d.%02d.%04d %02d:%02d:%02d ", now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute, now.wSecond),
        format(L"%s ", log_name ? log_name : L""), is_level(level) ? kLevels[level].word : L"", message};
}

// Writers take turns through a byte far behind the end of the file, so that only the first writes the byte-order
// mark and no reader is locked out. The wait is bounded: whoever can read the log could hold that byte for ever.
void append_in_turn(HANDLE file, auto append) {
    constexpr int kTries = 200;
    OVERLAPPED turn{};
    turn.OffsetHigh = MAXLONG;
    for (int tried = 0; tried < kTries; ++tried) {
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &turn)) break;
        if (GetLastError() != ERROR_LOCK_VIOLATION) break;
        Sleep(5);
    }
    const ScopeExit give_way([&] { UnlockFileEx(file, 0, 1, 0, &turn); });
    append();
}

bool append_line(std::wstring line) {
    const std::wstring path = path_of(L"xplog_txt", L"C:\\VEMO\\upd\\xplog.txt");
    // A log that we make lets the programs of the user's session append, as the installation's did.
    static SecurityAttributes access(kLogFileAccess);
    const UniqueHandle file = open_held_file(kBuild.is_static, [&] {
        return CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA, kShareEverything,
                           access ? access.get() : nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (!file) return false;
    bool written = false;
    append_in_turn(file.get(), [&] {
        LARGE_INTEGER size;
        if (GetFileSizeEx(file.get(), &size) && size.QuadPart == 0) line.insert(0, 1, L'\xFEFF');
        written = write_all(file.get(), utf16_bytes(line));
    });
    return written;
}

int log_formatted(const wchar_t* log_name, int level, const wchar_t* pattern, va_list arguments) {
    const KeepLastError keep;
    wchar_t message[kMessageSize] = L"";
    xplog_string(message, kMessageSize, pattern, arguments);
    return xplogMsgWithLogName(log_name, pattern ? message : nullptr, level);
}

}  // namespace

const char* xplogProcessName = nullptr;

int xplog_string(wchar_t* destination, size_t count, const wchar_t* format, va_list arguments) {
    if (!destination || count == 0 || !format) return -1;
    const int length = _vsnwprintf(destination, count, format, arguments);
    destination[count - 1] = 0;
    return static_cast<size_t>(length) == count ? -1 : length;
}

// Only a macro can pass "..." on.
#define DEFINE_FRONT_END(name, level)                                         \
    int name(const wchar_t* log_name, const wchar_t* format, ...) {           \
        va_list arguments;                                                    \
        va_start(arguments, format);                                          \
        const int result = log_formatted(log_name, level, format, arguments); \
        va_end(arguments);                                                    \
        return result;                                                        \
    }

DEFINE_FRONT_END(xplogDbg, XPLOG_DEBUG)
DEFINE_FRONT_END(xplogInf, XPLOG_INFO)
DEFINE_FRONT_END(xplogErr, XPLOG_ERROR)
DEFINE_FRONT_END(xplogWarn, XPLOG_WARNING)

int xplogMsgWithLogName(const wchar_t* log_name, const wchar_t* message, int level) {
    const KeepLastError keep;
    guarded([&] {
        const DWORD destinations = read_switch(L"loglevel");
        if (destinations == kNowhere || !message) return;
        if (destinations == kEventLog || destinations == kBoth) logToEventLog(log_name, message, level);
        if (destinations == kLogFile || destinations == kBoth) logToLogFile(log_name, message, level);
        if (read_switch(L"VemoDebug") != 1) return;
        sendDataToLogonDebugPipe((join(line_parts(log_name, message, level), L" ") + L" \n").c_str());
    });
    return 1;
}

int logToEventLog(const wchar_t* log_name, const wchar_t* message, int level) {
    constexpr DWORD kEventId = 1;
    if (!message || !is_level(level)) return -1;
    const Unique<HANDLE, DeregisterEventSource> source(
        RegisterEventSourceW(nullptr, log_name && *log_name ? log_name : L"XP_LOG"));
    if (!source) return -1;
    return ReportEventW(source.get(), kLevels[level].event_type, 0, kEventId, nullptr, 1, 0, &message, nullptr) ? 0
                                                                                                                : -1;
}

int logToLogFile(const wchar_t* log_name, const wchar_t* message, int level) {
    if (!message) return -1;
    return guarded(-1, [&] { return append_line(join(line_parts(log_name, message, level), L"") + L'\n') ? 0 : -1; });
}

int sendDataToLogonDebugPipe(const wchar_t* text) {
    if (!text) return -1;
    // Anyone may listen there: the listener may not act as us, nor hold our line, the logon host's too, for long.
    constexpr DWORD kDebugPipeWriteMs = 1000;
    const UniqueHandle pipe = open_pipe(L"\\\\.\\pipe\\VemoLogonDebug", GENERIC_WRITE, 0);
    return guarded(-1, [&] { return pipe && write_pipe(pipe.get(), utf16_bytes(text), kDebugPipeWriteMs) ? 0 : -1; });
}

void ErrorExit(const wchar_t* what_failed) {
    const DWORD error = GetLastError();
    guarded([&] {
        const std::wstring text =
            format(L"%s failed with error %d: %s", what_failed, error, system_message(error).c_str());
        late::MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK);
    });
    ExitProcess(error);
}

void showError() {}
