#include "logon/common/session_gate.h"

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
    char reply[kMessageBytes];
    DWORD reply_size = 0;
    CallNamedPipeW(LR"(\\.\pipe\SessGate)", message.data(), kMessageBytes, reply, sizeof reply, &reply_size,
                   kPipeTimeoutMs);
}

}  // namespace vemo::logon
