#include "hostutil/service_host.h"

#include <atomic>
#include <functional>
#include <mutex>

#include "base/boundary.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

// The one service of the process. The dispatcher's thread and the service's own thread both report its status.
class Host {
public:
    template <class Record> int run(Record* record, const wchar_t* name) {
        if (!name || !record->main) return 0;
        return guarded(0, [&] {
            name_ = name;
            last_control_ = &record->last_control;
            body_ = [record] { record->main(record); };
            const SERVICE_TABLE_ENTRYW entries[] = {{name_.data(), on_start}, {}};
            return StartServiceCtrlDispatcherW(entries);
        });
    }

    // Null outside the service's life.
    HANDLE stop_event() const { return stop_event_; }

private:
    static void WINAPI on_start(DWORD, wchar_t**);
    static void WINAPI on_control(DWORD code);

    void serve() {
        const UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!event) return;
        handle_ = RegisterServiceCtrlHandlerW(name_.c_str(), on_control);
        if (!handle_) return;
        stop_event_ = event.get();
        report(SERVICE_START_PENDING);
        report(SERVICE_RUNNING);
        guarded(body_);
        report(SERVICE_STOP_PENDING);
        const std::scoped_lock lock(mutex_);
        stop_event_ = nullptr;
        report(SERVICE_STOPPED);
    }

    void control(DWORD code) {
        const std::scoped_lock lock(mutex_);
        *last_control_ = static_cast<int>(code);
        if (state_ == SERVICE_STOPPED) return;
        const bool stops = code == SERVICE_CONTROL_STOP || code == SERVICE_CONTROL_SHUTDOWN;
        const bool is_user_code = code >= 128 && code <= 255;
        if (stops || is_user_code) SetEvent(stop_event_);
        report(stops ? SERVICE_STOP_PENDING : state_);
    }

    void report(DWORD state) {
        const std::scoped_lock lock(mutex_);
        state_ = state;
        const DWORD accepted = state == SERVICE_STOPPED ? 0 : SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
        SERVICE_STATUS status{SERVICE_WIN32, state, accepted};
        SetServiceStatus(handle_, &status);
    }

    std::wstring name_;
    volatile int* last_control_ = nullptr;
    std::function<void()> body_;
    SERVICE_STATUS_HANDLE handle_ = nullptr;
    std::atomic<HANDLE> stop_event_ = nullptr;
    std::recursive_mutex mutex_;
    DWORD state_ = SERVICE_STOPPED;
};

// Never destroyed: the process may begin to end while the service's thread is still reporting that it has stopped.
Host& host() {
    static Host& instance = *std::make_unique<Host>().release();
    return instance;
}

void WINAPI Host::on_start(DWORD, wchar_t**) { host().serve(); }
void WINAPI Host::on_control(DWORD code) { host().control(code); }

}  // namespace

int icservice_run(icservice_desc* record) { return record ? host().run(record, record->name) : 0; }

int icservice_runA(icservice_descA* record) { return record ? host().run(record, Widened(record->name)) : 0; }

int icservice_sleep(DWORD milliseconds) {
    const HANDLE event = host().stop_event();
    return event && WaitForSingleObject(event, milliseconds) != WAIT_FAILED ? 0 : -1;
}

int icservice_sleep_handle(DWORD milliseconds, HANDLE handle) {
    const HANDLE objects[] = {host().stop_event(), handle};
    if (!objects[0] || !handle) return -1;
    return static_cast<int>(WaitForMultipleObjects(2, objects, FALSE, milliseconds));
}
