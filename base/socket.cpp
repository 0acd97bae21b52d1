#include "base/socket.h"

namespace vemo {
namespace {

constexpr ULONGLONG kLingerMs = 4 * 60 * 1000;
constexpr DWORD kPauseMs = 1000;

}  // namespace

SOCKET open_listener_patiently(const std::function<SOCKET()>& open, const std::function<bool()>& stop_requested,
                               const std::function<void()>& on_first_refusal) {
    const ULONGLONG deadline = GetTickCount64() + kLingerMs;
    for (bool refused = false;; refused = true) {
        if (const SOCKET listener = open(); listener != INVALID_SOCKET) return listener;
        if (!refused) on_first_refusal();
        if (GetTickCount64() >= deadline || stop_requested()) return INVALID_SOCKET;
        Sleep(kPauseMs);
        if (stop_requested()) return INVALID_SOCKET;
    }
}

}  // namespace vemo
