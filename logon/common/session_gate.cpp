#include "logon/common/session_gate.h"

#include "base/encoding.h"
#include "base/pipe_client.h"
#include "hostutil/files.h"
#include "logon/common/plugin_files.h"

namespace vemo::logon {
namespace {

constexpr Place kRunningFlag{L"sessgate_running_ini", L"RAMDRIVE", LR"(states\sessgate_running.ini)"};
constexpr DWORD kMessageBytes = 2048;
constexpr DWORD kPipeTimeoutMs = 6000;

bool waitForSessGate(int seconds) {
    const std::wstring flag = kRunningFlag.path();
    for (int waited = 0; !xpFileExists(flag.c_str()); ++waited) {
        if (waited == seconds) return false;
        Sleep(1000);
    }
    return true;
}

}  // namespace

void tell_session_gate(std::wstring message, int wait_seconds) {
    if (!waitForSessGate(wait_seconds)) {
        kLog.error(L"Error: SessGate service is not running, can not connect to his pipe");
        return;
    }
    message.resize(kMessageBytes / sizeof(wchar_t));
    // The logon host waits for us, so a service that takes the report but never answers holds it only this long.
    const bool answered =
        call_pipe(LR"(\\.\pipe\SessGate)", utf16_bytes(message), kMessageBytes, kPipeTimeoutMs, kPipeTimeoutMs)
            .has_value();
    if (!answered) kLog.error(L"SessGate did not answer (code %lu)", GetLastError());
}

}  // namespace vemo::logon
