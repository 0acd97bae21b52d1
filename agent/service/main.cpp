// fleet_agent: the service through which the management server reaches the device.
#include <winsock2.h>

#include <cstdio>
#include <memory>

#include "agent/common/error_logs.h"
#include "agent/common/sockets.h"
#include "agent/common/tls.h"
#include "agent/facts/model.h"
#include "agent/facts/runtime_info.h"
#include "agent/facts/state_files.h"
#include "agent/service/notes.h"
#include "agent/service/service.h"
#include "base/boundary.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/security.h"
#include "base/thread.h"
#include "hostutil/convenience.h"
#include "hostutil/logging.h"
#include "hostutil/process.h"
#include "hostutil/service_host.h"

namespace vemo::agent {
namespace {

constexpr const char* kServiceName = "rmagent_service";
constexpr int kPipeRetryMs = 5000;

bool stopping(const AgentService& service) {
    const int control = service.last_control;
    return control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN;
}

void take_device_texts(agent_session& session, std::string& hardware_address) {
    const RuntimeInfo facts = collect_runtime_info(RUNTIME_NETWORK | RUNTIME_FIRMWARE | RUNTIME_PRODUCT);
    if (!facts) return;
    hardware_address = facts->hwaddr.value_or("");
    session.product_id = facts->productid.value_or("");
    session.firmware_type = facts->os_flavour.value_or("");
    session.firmware_version = facts->productversion.value_or("");
    session.product_name = facts->productname.value_or("");
    session.firmware_magic = facts->firmware_magic.value_or("");
}

// Waits for the logon start to have written the system information; false on a stop.
bool wait_for_system_information(const AgentService& service) {
    const std::wstring marker = path_of(L"systeminfo_ini", L"Z:\\systeminfo.ini");
    while (!path_exists(marker)) {
        if (stopping(service)) return false;
        icservice_sleep(500);
    }
    return !stopping(service);
}

// A failed hand-off leaves the connection queued; this pause keeps the loop from spinning on it.
void after_failed_handoff(const char* what) {
    xplogErrA("Error: Can not create krt worker process for %s command", what);
    icservice_sleep(1000);
}

void uptime_thread() {
    for (;;) {
        write_uptime_file();
        Sleep(3'600'000);
    }
}

void agent_service_main(icservice_descA* record) {
    auto& service = static_cast<AgentService&>(*record);
    xplogProcessName = service.name;
    xplogDbgA("Starting service %s", service.name);
    if (!start_detached(uptime_thread)) xplogErrA("Cannot start uptime thread\n");
    UniqueHandle pipe = create_worker_pipe();
    if (!pipe) xplogErrA("Can not create krt worker pipe (code %lu); trying again later", GetLastError());
    for (; !pipe; pipe = create_worker_pipe()) {
        if (stopping(service)) return;
        icservice_sleep(kPipeRetryMs);
    }
    agent_service_loop(service, pipe.get());
}

int install() {
    if (icservice_install_fullA(kServiceName, "VEMOSERVICES", SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                                SERVICE_AUTO_START, "cfgstored\0") != 0) {
        std::fputs("Error: Can't install rmagent service\n", stderr);
        xplogErrA("Error: Can't install rmagent service\n");
    }
    if (icservice_add_descriptionA(kServiceName) != 0) {
        std::fputs("Warning: Can't add description to rmagent service\n", stderr);
        xplogErrA("Warning: Can't add description to rmagent service\n");
    }
    if (icservice_add_failure_actionA(kServiceName) != 0) {
        std::fputs("Error: Can't add failure action to rmagent service\n", stderr);
        xplogErrA("Error: Can't add failure action to rmagent service\n");
    }
    return 0;
}

int agent_main(int count, wchar_t** arguments) {
    xplogProcessName = kServiceName;
    log_library_errors();
    if (count == 2) {
        const std::wstring_view option = arguments[1];
        if (option == L"-install") return install();
        if (option == L"-uninstall") {
            if (icservice_uninstallA(kServiceName) != 0) {
                std::fputs("Error: Can't uninstall rmagent service\n", stderr);
                xplogErrA("Error: Can't uninstall rmagent service\n");
            }
            return 0;
        }
        std::puts("Usage: fleet_agent [-install | -uninstall]");
        return 0;
    }
    if (count > 3) {
        xplogErrA("Usage: fleet_agent [ -c <configfile> ]");
        std::fputs("Usage: fleet_agent [ -c <configfile> ]\n", stderr);
        return -1;
    }
    agent_config config;
    const std::wstring given = count == 3 ? arguments[2] : L"";
    if (read_agent_config(config, count == 3 ? &given : nullptr) != 0) {
        xplogErrA("Unable to read configuration file\n");
        return -1;
    }
    ssl_init();
    AgentService service{};
    service.name = kServiceName;
    service.main = [](icservice_descA* record) { guarded([record] { agent_service_main(record); }); };
    service.config = &config;
    icservice_runA(&service);
    ssl_cleanup();
    return 0;
}

}  // namespace

int agent_service_loop(AgentService& service, HANDLE pipe) {
    agent_config& config = *service.config;
    const auto stop_requested = [&service] { return stopping(service); };
    const SOCKET agent_listener = sock_listen_any(config.agent_port, stop_requested);
    if (agent_listener == INVALID_SOCKET) {
        xplogErrA("Unable to create socket\n");
        return -1;
    }
    std::string hardware_address = get_management_mac();
    const SOCKET local_listener = sock_listen_loopback(config.local_port, stop_requested);
    if (local_listener == INVALID_SOCKET) {
        xplogErrA("Unable to create local command socket\n");
        return -1;
    }
    const SOCKET info_socket = sock_udp_bind(config.agent_port, stop_requested);
    if (info_socket == INVALID_SOCKET) {
        xplogErrA("Unable to create info socket\n");
        return -1;
    }
    if (!wait_for_system_information(service)) return 0;
    take_device_texts(config.session_template, hardware_address);
    write_running_marker();

    Workers workers;
    OccasionalNote too_large("Commands too large: %u connection(s) closed\n");
    OccasionalNote all_busy("All workers busy (%u time(s)): further connections wait\n");
    while (!stopping(service)) {
        if (const unsigned cut = workers.forget_ended()) too_large.count(cut);
        too_large.tick();
        all_busy.tick();
        note_dropped_scans();
        // While all workers run, connections stay in the backlog, and the loop looks for an ended worker often.
        const bool room = !workers.full();
        fd_set readable;
        FD_ZERO(&readable);
        if (room) FD_SET(agent_listener, &readable);
        FD_SET(info_socket, &readable);
        if (room) FD_SET(local_listener, &readable);
        timeval wait = room ? timeval{3, 0} : timeval{0, 50'000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        if (FD_ISSET(agent_listener, &readable) && !workers.full() &&
            hand_off_to_worker(agent_listener, pipe, 0, config.session_template, workers) != 0)
            after_failed_handoff("agent");
        if (FD_ISSET(info_socket, &readable))
            handle_info_datagram(info_socket, config.session_template, hardware_address);
        if (FD_ISSET(local_listener, &readable) && !workers.full() &&
            hand_off_to_worker(local_listener, pipe, 1, config.session_template, workers) != 0)
            after_failed_handoff("local");
        if (room && workers.full()) all_busy.count();
    }
    const std::wstring kill =
        quote_argument(system_file(L"taskkill.exe"), Quotes::always) + L" /IM fleet_worker.exe /F";
    xp_sysexec_block(kill.c_str(), XP_WAIT);
    xplogDbgA("Stop rmagent");
    return 0;
}

void write_running_marker() {
    const std::wstring folder = path_of(L"z_states_path", L"Z:\\states");
    if (!create_product_folder(folder)) xplogErrA("Cannot make %s (code %lu)", to_ansi(folder).c_str(), GetLastError());
    const std::wstring marker = path_of(L"rmagent_running_ini", L"Z:\\states\\rmagent_running.ini");
    create_marker(marker);
}

}  // namespace vemo::agent

int wmain(int count, wchar_t** arguments) {
    return vemo::guarded(-1, [&] { return vemo::agent::agent_main(count, arguments); });
}
