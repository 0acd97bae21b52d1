#include <windows.h>
#include <wtsapi32.h>

#include "base/boundary.h"
#include "base/process.h"
#include "hostutil/internal.h"
#include "hostutil/late_imports.h"
#include "hostutil/process.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kNotStarted = -1;
constexpr DWORD kNoSession = 0xFFFFFFFF;

std::wstring own_desktop() {
    wchar_t name[192];
    const HDESK desktop = late::GetThreadDesktop(GetCurrentThreadId());
    const bool is_named = desktop && late::GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof name, nullptr);
    return std::wstring(L"WinSta0\\") + (is_named ? name : L"Default");
}

int execute(const wchar_t* command_line, int no_wait, auto make_options, DWORD* process_id = nullptr) {
    if (process_id) *process_id = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    if (!command_line) return kNotStarted;
    return guarded(kNotStarted, [&] {
        const auto child = Process::start(command_line, make_options());
        if (!child) return kNotStarted;
        if (process_id) *process_id = child->id();
        return no_wait ? 0 : static_cast<int>(child->wait().value_or(kNotStarted));
    });
}

// Without a token the program would run as the caller, which is often the system.
int execute_as(HANDLE token, const wchar_t* command_line, int no_wait, auto make_options) {
    return execute(token ? command_line : nullptr, no_wait, [&] {
        ProcessOptions options = make_options();
        options.user_token = token;
        return options;
    });
}

}  // namespace

int xp_sysexec_block(const wchar_t* command_line, int no_wait) {
    return xpStartProcess(command_line, no_wait, nullptr);
}

int xpStartProcess(const wchar_t* command_line, int no_wait, DWORD* process_id) {
    return execute(
        command_line, no_wait, [] { return ProcessOptions{.desktop = own_desktop()}; }, process_id);
}

int xp_sysexec_desktop(const wchar_t* command_line, int no_wait, const wchar_t* desktop) {
    return execute(command_line, no_wait, [&] { return ProcessOptions{.desktop = desktop ? desktop : L""}; });
}

int xp_sysexec_as_user(const wchar_t* command_line, int no_wait, HANDLE token) {
    return execute_as(token, command_line, no_wait,
                      [] { return ProcessOptions{.desktop = own_desktop(), .user_environment = nullptr}; });
}

int xp_sysexec_desktop_user(const wchar_t* command_line, int no_wait, const wchar_t* desktop, HANDLE token,
                            void* environment) {
    return execute_as(token, command_line, no_wait, [&] {
        return ProcessOptions{.flags = 0, .desktop = desktop ? desktop : L"", .user_environment = environment};
    });
}

int executeCommandWithExpandEnvVar(const wchar_t* command_line, int no_wait) {
    return guarded(kNotStarted, [&] {
        const auto expanded = expand_or_log(command_line);
        return expanded ? xp_sysexec_block(expanded->c_str(), no_wait) : kNotStarted;
    });
}

int xp_system(const wchar_t* program, const wchar_t* command_line) {
    if (!program && !command_line) return ERROR_INVALID_PARAMETER;
    return guarded(ERROR_NOT_ENOUGH_MEMORY, [&] {
        const bool ran =
            run_process(command_line ? command_line : L"", {.application = program ? program : L""}).has_value();
        return ran ? 0 : static_cast<int>(GetLastError());
    });
}

int xp_get_current_user_token(HANDLE* token) {
    const DWORD session = WTSGetActiveConsoleSessionId();
    if (session == kNoSession) {
        log_error(L"No session attached");
        return 1;
    }
    UniqueHandle session_token;
    if (!token || !WTSQueryUserToken(session, session_token.put())) return 1;
    if (DuplicateTokenEx(session_token.get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, token))
        return 0;
    log_error(L"Can not create a new user token");
    return 1;
}
