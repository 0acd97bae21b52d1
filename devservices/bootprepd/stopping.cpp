#include "devservices/bootprepd/stopping.h"

#include "base/handles.h"

namespace bootprep {
namespace {

const icservice_desc* g_record = nullptr;

bool stop_requested() {
    if (!g_record) return false;
    const int control = g_record->last_control;
    return control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN;
}

}  // namespace

HANDLE stop_event() {
    static const vemo::UniqueHandle event = vemo::make_event();
    return event.get();
}

void watch_controls(const icservice_desc* record) { g_record = record; }

void pause(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (stop_requested()) {
            SetEvent(stop_event());
            throw Stopping{};
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        // The service host wakes one sleeper for each control; a user code wakes us too, so sleep again.
        if (icservice_sleep(static_cast<DWORD>(end - now)) < 0) Sleep(static_cast<DWORD>(end - now));
    }
}

bool pause_unless_stopping(DWORD milliseconds) { return !vemo::is_signalled(stop_event(), milliseconds); }

}  // namespace bootprep
