// wifiprofd: the service that gives the device's WLAN adapters their profile and addresses. Its worker runs while
// the control pipe says so.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/boundary.h"
#include "base/pipe_server.h"
#include "base/security.h"
#include "base/text.h"
#include "base/thread.h"
#include "devservices/wifiprofd/worker.h"
#include "hostutil/logging.h"
#include "hostutil/service_host.h"

namespace devservices {
namespace {

constexpr wchar_t kServiceName[] = L"wifiprofd";
constexpr DWORD kServiceType = SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS;
constexpr DWORD kEndWaitMs = 10'000;
constexpr DWORD kAfterRemovalMs = 10'000;

enum Code { start_worker = 255, stop_worker = 256, stop_and_wait = 257, remove_profiles = 258 };

struct Service {
    Worker worker;
    vemo::UniqueHandle stopping = vemo::make_event();
};

Service* service = nullptr;

std::optional<std::string> answer(std::string_view message) {
    const auto request = vemo::parse_control_request(message);
    if (!request) return std::nullopt;
    Worker& worker = service->worker;
    switch (request->code) {
        case start_worker:
            return std::to_string(worker.start());
        case stop_worker:
            worker.request_stop();
            return "0";
        case stop_and_wait: {
            const auto timeout =
                request->arguments.empty() ? std::nullopt : vemo::parse_number<unsigned>(request->arguments[0]);
            if (!timeout) return std::nullopt;
            worker.request_stop();
            return worker.wait(*timeout) ? "0" : "1";
        }
        case remove_profiles:
            worker.request_stop();
            worker.wait(INFINITE);
            // A removal begun now would be cut short when the process ends.
            if (worker.closed()) return std::to_string(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
            remove_all_profiles();
            // Windows needs a moment before the adapters take new profiles.
            vemo::is_signalled(service->stopping.get(), kAfterRemovalMs);
            return "0";
        default:
            return std::nullopt;
    }
}

void serve_pipe() {
    const vemo::PipeServer server{
        .name = L"\\\\.\\pipe\\Cwifiprofd",
        .access = vemo::kAdministratorsOnly,
        .on_request = answer,
        .on_refusal = [](DWORD error) { xplogErrA("Refused a control request: error %lu", error); },
        .on_name_taken =
            [](DWORD error) {
                xplogErrA("Another process holds the control pipe's name: error %lu; trying again later", error);
            },
    };
    if (const DWORD error = server.serve(service->stopping.get()))
        xplogErrA("Could not serve the control pipe: error %lu", error);
}

void service_main(icservice_desc* record) {
    xplogDbgA("Starting service wifiprofd");
    const vemo::UniqueHandle pipe = vemo::start_thread(serve_pipe);
    if (!pipe) xplogErrA("Could not start the control pipe's thread");
    for (;;) {
        icservice_sleep(1000);
        const int control = record->last_control;
        if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) break;
    }
    // From here on no request starts a worker or a removal behind our back, not even one that is being served now.
    // Such a request does not hold the stop for longer than the worker may.
    service->worker.close();
    xplogDbgA("Stopping service wifiprofd");
    SetEvent(service->stopping.get());
    if (pipe) WaitForSingleObject(pipe.get(), kEndWaitMs);
    service->worker.wait(kEndWaitMs);
}

int install() {
    std::printf("Install %ls service.\n", kServiceName);
    const int result =
        icservice_install_full(kServiceName, L"VEMOSERVICES", kServiceType, SERVICE_AUTO_START, L"cfgstored\0");
    if (result != 0) {
        xplogErrA("Could not install %ls service\n", kServiceName);
        return result;
    }
    // A crashed service comes back a minute later.
    icservice_add_description(kServiceName);
    icservice_add_failure_action(kServiceName);
    return result;
}

int uninstall() {
    std::printf("Uninstall %ls service.\n", kServiceName);
    const int result = icservice_uninstall(kServiceName);
    if (result != 0) xplogErrA("Could not uninstall %ls service\n", kServiceName);
    return result;
}

int run_service() {
    // Never destroyed: the pipe's thread may outlive the wait for it.
    service = std::make_unique<Service>().release();
    icservice_desc record{0, kServiceName, [](icservice_desc* r) { vemo::guarded([r] { service_main(r); }); }};
    return icservice_run(&record);
}

}  // namespace
}  // namespace devservices

int wmain(int argc, wchar_t** argv) {
    xplogProcessName = "wifiprofd";
    const std::wstring_view first = argc > 1 ? argv[1] : L"";
    if (vemo::starts_with_nocase(first, L"-i")) return devservices::install();
    if (vemo::starts_with_nocase(first, L"-u")) return devservices::uninstall();
    return devservices::run_service();
}
