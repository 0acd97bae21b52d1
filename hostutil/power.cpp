#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/late_imports.h"
#include "hostutil/system.h"

using namespace vemo;
using namespace vemo::hostutil;

// The toolchain's headers lack it.
extern "C" LONG NTAPI NtShutdownSystem(int action);

namespace {

constexpr DWORD kGraceMs = 3000;
constexpr DWORD kOrderlyRestartMs = 10'000;

enum class Action { halt, restart };

bool may_shut_down() { return winsys_set_privilege("SeShutdownPrivilege") == 0; }

void flush_volumes() {
    for (const wchar_t* drive : {L"C", L"D", L"E", L"F"}) FlushToDisk(drive);
}

void announce(DWORD delay_ms) {
    Sleep(delay_ms);
    late::PostMessageW(HWND_BROADCAST, WM_ENDSESSION, 0, 0);
    GenerateConsoleCtrlEvent(CTRL_SHUTDOWN_EVENT, 0);
    Sleep(kGraceMs);
}

int stop_system(Action action) {
    FlushRegistry();
    if (NtShutdownSystem(static_cast<int>(action)) < 0) return -1;
    // Windows does not come back from the call. A system that does, as Wine, stops through its orderly exit.
    const UINT exit = action == Action::restart ? EWX_REBOOT : EWX_SHUTDOWN;
    return late::ExitWindowsEx(exit | EWX_FORCE, 0) ? 0 : -1;
}

void stop_at_once(Action action) {
    may_shut_down();
    flush_volumes();
    stop_system(action);
}

}  // namespace

int winsys_set_privilege(const char* name) {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return -1;
    TOKEN_PRIVILEGES change{1, {{.Attributes = SE_PRIVILEGE_ENABLED}}};
    if (!LookupPrivilegeValueA(nullptr, name ? name : "", &change.Privileges[0].Luid)) return -2;
    // The call succeeds even when the token does not hold the privilege.
    SetLastError(ERROR_SUCCESS);
    const bool adjusted = AdjustTokenPrivileges(token.get(), FALSE, &change, 0, nullptr, nullptr);
    return adjusted && GetLastError() != ERROR_NOT_ALL_ASSIGNED ? 0 : -3;
}

int winsys_shutdown(DWORD delay_ms, int restart) {
    if (!may_shut_down()) return -1;
    announce(delay_ms);
    flush_volumes();
    return stop_system(restart ? Action::restart : Action::halt);
}

int winsys_reboot(DWORD delay_ms) {
    if (!may_shut_down()) return -1;
    announce(delay_ms);
    flush_volumes();
    winsys_exit_windows(EWX_REBOOT | EWX_FORCE);
    Sleep(kOrderlyRestartMs);
    return stop_system(Action::restart);
}

int winsys_exit_windows(UINT flags) {
    if (!may_shut_down()) return static_cast<int>(GetLastError());
    if (!kBuild.is_static) flush_volumes();
    return late::ExitWindowsEx(flags, 0) ? 0 : static_cast<int>(GetLastError());
}

void winsys_hard_shutdown() { stop_at_once(Action::halt); }
void winsys_hard_reboot() { stop_at_once(Action::restart); }
