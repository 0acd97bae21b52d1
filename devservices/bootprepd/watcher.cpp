#include "devservices/bootprepd/watcher.h"

#include <windows.h>
// iphlpapi.h needs the types of windows.h.
#include <iphlpapi.h>

#include <cstring>

#include "base/files.h"
#include "base/handles.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/markers.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"
#include "devservices/bootprepd/watcher_steps.h"
#include "hostutil/process.h"

namespace bootprep {
namespace {

// After a wait that failed at once, so that a broken notification cannot spin.
constexpr DWORD kRetryPauseMs = 5000;

class Device : public WatcherWorld {
public:
    bool client_runs() override { return find_and_terminate_process(L"fleet_cli.exe", 0, 1) == 1; }
    bool agent_runs() override { return vemo::is_file(vemo::path_of(L"rmagent_running_ini")); }
    bool settings_wait() override { return vemo::is_file(settings_to_send_marker()); }
    void run_client(const char* subcommand) override {
        run_tool(L"fleet_cli_exe", {std::wstring(subcommand, subcommand + strlen(subcommand))});
    }
    bool pause(unsigned milliseconds) override { return pause_unless_stopping(milliseconds); }
};

// Blocks until the address table changes; false when the service stops first. A failed wait is logged and taken as
// a change, after a pause.
bool wait_for_change() {
    const vemo::UniqueHandle changed = vemo::make_event();
    OVERLAPPED request{};
    request.hEvent = changed.get();
    HANDLE ignored = nullptr;
    const DWORD result = NotifyAddrChange(&ignored, &request);
    if (result == NO_ERROR) return true;
    if (result != ERROR_IO_PENDING) {
        kLog.error(L"NotifyAddrChange error...%d\n", static_cast<int>(result));
        return pause_unless_stopping(kRetryPauseMs);
    }
    const HANDLE events[] = {changed.get(), stop_event()};
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) return true;
    // The request must end before its event goes.
    if (CancelIPChangeNotify(&request)) WaitForSingleObject(changed.get(), 1000);
    return false;
}

}  // namespace

unsigned watch_addresses() {
    Device device;
    while (wait_for_change()) {
        if (!after_address_change(device)) break;
    }
    return 0;
}

}  // namespace bootprep
