// pkg-fetch: brings the device up to date from an update source, or says whether anything is pending.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/encoding.h"
#include "base/text.h"
#include "base/files.h"
#include "base/handles.h"
#include "base/security.h"
#include "hostutil/convenience.h"
#include "hostutil/logging.h"
#include "update/fetch/transfer.h"
#include "update/fetch/walk.h"

namespace {

using namespace vemo;
using namespace vemo::update;

constexpr const char* kUsage = "Usage: pkg-fetch [-v] | [-c] <URL>\n";
constexpr const char* kVersion = "1.00.000\n";

enum ExitCode { kNothingPending = 0, kPending = 1, kFailed = 2 };

struct Arguments {
    bool check = false;
    bool password_from_input = false;
    std::string url;
};

// The control handler ends the process at once, with the event's number plus 3.
BOOL WINAPI on_console_event(DWORD event) { ExitProcess(event + 3); }

// Runs one at a time, so that no package runs twice at once and no run writes over the journals of another: a second
// run, such as that of an update service started again while its first run goes on, waits for the first to end. The
// lock is the administrators' alone, so that nobody else can hold it; a run that cannot reach it has no right to
// the service's journals either, and goes on without it.
UniqueHandle take_run_lock() {
    SecurityAttributes administrators_only(kAdministratorsOnly);
    UniqueHandle lock(
        CreateMutexW(administrators_only ? administrators_only.get() : nullptr, FALSE, L"Global\\VEMO pkg-fetch"));
    if (!lock) return lock;
    const DWORD waited = WaitForSingleObject(lock.get(), INFINITE);
    // An abandoned lock is free: its run was ended.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) lock.reset();
    return lock;
}

// The first line of standard input, without its line end.
std::string read_password() {
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int run(const Arguments& arguments) {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        std::fputs("ERROR: cannot init socket API.\n", stderr);
        xplogErrA("ERROR: cannot init socket API.\n");
        return kFailed;
    }
    update_url_t source;
    if (update_url_parse(source, arguments.url) != 0) {
        const std::string text =
            format("ERROR: cannot open URL: %s: %d\n", without_password(arguments.url).c_str(), 10000);
        std::fputs(text.c_str(), stderr);
        xplogErrA("%s", text.c_str());
        transfer_cleanup();
        WSACleanup();
        return kFailed;
    }
    if (arguments.password_from_input) source.password = to_ansi(from_utf8(read_password()));

    const UniqueHandle lock = take_run_lock();
    PackageWalk walk({path_of(L"upd_log"), path_of(L"tmp_log"), path_of(L"updhistory_log"), path_of(L"error_log")},
                     arguments.check);
    walk.load_journals();
    const int result = walk.walk(source, true);
    transfer_cleanup();
    WSACleanup();
    walk.finish();
    if (result != 0) return kFailed;
    return walk.pending() > 0 ? kPending : kNothingPending;
}

}  // namespace

int wmain(int count, wchar_t** values) {
    xplogProcessName = "pkg-fetch";
    std::vector<std::string> words;
    for (int index = 1; index < count; ++index) words.push_back(to_ansi(values[index]));
    if (words.empty() || words.front() == "-h") {
        std::fputs(kUsage, stdout);
        return kNothingPending;
    }
    if (words.front() == "-v") {
        std::fputs(kVersion, stdout);
        return kNothingPending;
    }
    Arguments arguments;
    arguments.url = words.back();
    arguments.check = words.size() > 1 && words.front() == "-c";
    for (size_t index = 0; index + 1 < words.size(); ++index)
        if (words[index] == "-p") arguments.password_from_input = true;
    return run(arguments);
}
