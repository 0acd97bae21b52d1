#include "update/service/service.h"

#include <atomic>
#include <string>

#include "base/handles.h"
#include "base/pipe_server.h"
#include "base/text.h"
#include "hostutil/logging.h"
#include "update/service/worker.h"

namespace vemo::update {

const char kServiceName[] = "pkg-service";

namespace {

constexpr DWORD kPollMs = 1000;
constexpr DWORD kEndingWaitMs = 10000;

// The worker's flag and handles. Only the control thread starts and stops the worker; the service thread waits
// for the control thread.
struct State {
    std::atomic<bool> worker_stopped{true};
    std::atomic<bool> service_ending{false};
    UniqueHandle wake_worker = make_event();
    UniqueHandle stop_control = make_event();
    UniqueHandle worker;
};
State state;

bool worker_runs() { return state.worker && WaitForSingleObject(state.worker.get(), 0) == WAIT_TIMEOUT; }

DWORD WINAPI worker_thread(void*) {
    update_worker({state.worker_stopped, state.wake_worker.get()});
    return 0;
}

// A worker that ended by itself after carrying an update leaves the flag clear, so that the next boot goes on.
std::string start_worker() {
    if (!state.worker_stopped || worker_runs()) return "0";
    state.worker_stopped = false;
    ResetEvent(state.wake_worker.get());
    state.worker.reset(CreateThread(nullptr, 0, worker_thread, nullptr, 0, nullptr));
    if (!state.worker) {
        state.worker_stopped = true;
        return std::to_string(static_cast<long>(GetLastError()));
    }
    return "0";
}

// A worker that waits for a request ends; one that carries an update goes on to its end.
void stop_worker() {
    state.worker_stopped = true;
    SetEvent(state.wake_worker.get());
}

bool wait_for_worker(DWORD timeout_ms) {
    return !state.worker || WaitForSingleObject(state.worker.get(), timeout_ms) == WAIT_OBJECT_0;
}

std::optional<std::string> answer(std::string_view message) {
    const std::optional<ControlRequest> request = parse_control_request(message);
    if (!request) return std::nullopt;
    switch (request->code) {
        case 255:
            return start_worker();
        case 256:
            if (!state.worker_stopped) stop_worker();
            return "0";
        case 257: {
            const std::optional<DWORD> timeout =
                request->arguments.empty() ? std::nullopt : parse_number<DWORD>(trim(request->arguments[0]));
            if (!timeout) return std::nullopt;
            if (state.worker_stopped) return "0";
            stop_worker();
            return wait_for_worker(*timeout) ? "0" : "1";
        }
        default:
            return std::nullopt;
    }
}

DWORD WINAPI control_thread(void*) {
    const PipeServer server{
        .name = L"\\\\.\\pipe\\Cpkgservice",
        .buffer_size = 1024,
        .on_request = answer,
        .on_name_taken =
            [](DWORD error) {
                xplogErrA("Error: another process holds the control pipe's name: %ld; trying again later", long(error));
            },
    };
    if (const DWORD error = server.serve(state.stop_control.get()))
        xplogErrA("Error: cannot create named pipe: %ld", long(error));
    if (worker_runs()) {
        stop_worker();
        wait_for_worker(kEndingWaitMs);
    }
    return 0;
}

}  // namespace

void update_service_body(icservice_descA* record) {
    xplogDbgA("Starting service pkg-service");
    note_service_start();
    const UniqueHandle control(CreateThread(nullptr, 0, control_thread, nullptr, 0, nullptr));
    while (record->last_control != SERVICE_CONTROL_STOP && record->last_control != SERVICE_CONTROL_SHUTDOWN) {
        icservice_sleep(kPollMs);
    }
    state.service_ending = true;
    SetEvent(state.stop_control.get());
    if (control) WaitForSingleObject(control.get(), kEndingWaitMs);
}

}  // namespace vemo::update
