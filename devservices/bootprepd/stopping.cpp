#include "devservices/bootprepd/stopping.h"

#include "base/handles.h"

namespace bootprep {
namespace {

// Only the body's thread touches these.
const icservice_desc* g_record = nullptr;
bool g_stop_seen = false;
int g_flows = 0;

// The record holds only the latest control code, which a later one would replace: a stop is kept once seen.
bool stop_requested() {
    if (g_record) {
        const int control = g_record->last_control;
        if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) g_stop_seen = true;
    }
    return g_stop_seen;
}

void sleep_for(DWORD milliseconds, bool stoppable) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (stop_requested() && stoppable) {
            SetEvent(stop_event());
            throw Stopping{};
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        // The service host wakes one sleeper for each control; a user code wakes us too, so sleep again.
        if (icservice_sleep(static_cast<DWORD>(end - now)) < 0) Sleep(static_cast<DWORD>(end - now));
    }
}

}  // namespace

HANDLE stop_event() {
    static const vemo::UniqueHandle event = vemo::make_event();
    return event.get();
}

void watch_controls(const icservice_desc* record) { g_record = record; }

FlowRun::FlowRun() { ++g_flows; }
FlowRun::~FlowRun() { --g_flows; }

void pause(DWORD milliseconds) { sleep_for(milliseconds, g_flows == 0); }

void pause_or_stop(DWORD milliseconds) { sleep_for(milliseconds, true); }

bool pause_unless_stopping(DWORD milliseconds) { return !vemo::is_signalled(stop_event(), milliseconds); }

}  // namespace bootprep
