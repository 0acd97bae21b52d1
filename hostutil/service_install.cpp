#include <cerrno>
#include <cstdio>

#include "base/boundary.h"
#include "base/command_line.h"
#include "hostutil/internal.h"
#include "hostutil/open_service.h"
#include "hostutil/service_host.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr DWORD kRestartDelayMs = 60'000;

void complain(const char* message) { std::fprintf(kBuild.is_static ? stderr : stdout, "%s\n", message); }

std::wstring event_source_key(const wchar_t* name) {
    return std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + name;
}

bool add_event_source(const wchar_t* name) {
    constexpr DWORD kTypes = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    const std::wstring key = event_source_key(name);
    const RegValue program = RegValue::of_text(module_path(), REG_EXPAND_SZ);
    return write_value(HKEY_LOCAL_MACHINE, key, L"EventMessageFile", program) == ERROR_SUCCESS &&
           write_dword(HKEY_LOCAL_MACHINE, key, L"TypesSupported", kTypes) == ERROR_SUCCESS;
}

// 0 or the Windows error.
DWORD install(const wchar_t* name, const wchar_t* group, DWORD type, DWORD start_type, const wchar_t* dependencies) {
    if (!name || !*name) return ERROR_INVALID_NAME;
    if (!add_event_source(name)) complain("Could not add event source");
    // Unquoted, a blank in the path would let Windows start another program as the system.
    const std::wstring program = quote_argument(module_path());
    const UniqueService manager = open_service_manager();
    if (!manager) return GetLastError();
    const UniqueService service(CreateServiceW(manager.get(), name, name, SERVICE_ALL_ACCESS, type, start_type,
                                               SERVICE_ERROR_IGNORE, program.c_str(), group, nullptr, dependencies,
                                               nullptr, nullptr));
    return service ? ERROR_SUCCESS : GetLastError();
}

bool configure(const wchar_t* name, DWORD what, void* setting) {
    const OpenedService service(name);
    return service && ChangeServiceConfig2W(service.get(), what, setting);
}

}  // namespace

int icservice_install_full(const wchar_t* name, const wchar_t* group, DWORD type, DWORD start_type,
                           const wchar_t* dependencies) {
    const DWORD error =
        guarded(ERROR_NOT_ENOUGH_MEMORY, [&] { return install(name, group, type, start_type, dependencies); });
    errno = static_cast<int>(error);
    return error != ERROR_SUCCESS;
}

int icservice_install(const wchar_t* name, const wchar_t* group, const wchar_t* dependencies) {
    return icservice_install_full(name, group, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, dependencies);
}

int icservice_uninstall(const wchar_t* name) {
    if (!name || !*name) return 1;
    return guarded(1, [&] {
        if (RegDeleteKeyW(HKEY_LOCAL_MACHINE, event_source_key(name).c_str()) != ERROR_SUCCESS)
            complain("Could not remove event source");
        const OpenedService service(name);
        return service.state() == DWORD{SERVICE_STOPPED} && DeleteService(service.get()) ? 0 : 1;
    });
}

int icservice_add_failure_action(const wchar_t* name) {
    SC_ACTION restart{SC_ACTION_RESTART, kRestartDelayMs};
    SERVICE_FAILURE_ACTIONSW actions{.cActions = 1, .lpsaActions = &restart};
    if (configure(name, SERVICE_CONFIG_FAILURE_ACTIONS, &actions)) return 0;
    complain("Could not add failure handling");
    return 1;
}

int icservice_add_description(const wchar_t* name) {
    wchar_t text[] = L"VEMO Service";
    SERVICE_DESCRIPTIONW description{text};
    if (!configure(name, SERVICE_CONFIG_DESCRIPTION, &description)) complain("Could not add service description");
    return 0;
}
