#include "hostutil/service_control.h"

#include "hostutil/admin_groups.h"

#include <cerrno>
#include <span>

#include "base/boundary.h"
#include "hostutil/internal.h"
#include "hostutil/open_service.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr wchar_t kDelayedValue[] = L"DelayedAutostart";
constexpr int kFailed = -1;

int fail_with_errno(int result) {
    errno = static_cast<int>(GetLastError());
    return result;
}

enum class Polled { done, failed, ran_out };

// Without `polls` there is no limit.
Polled poll_state(const wchar_t* name, std::optional<int> polls, auto is_done) {
    const OpenedService service(name);
    if (!service) return Polled::failed;
    while (!polls || (*polls)-- > 0) {
        const auto state = service.state();
        if (!state) return Polled::failed;
        if (is_done(*state)) return Polled::done;
        Sleep(1000);
    }
    return Polled::ran_out;
}

int wait_while(const wchar_t* name, DWORD state, std::optional<int> polls) {
    const Polled outcome = poll_state(name, polls, [&](DWORD now) { return now != state; });
    return outcome == Polled::failed ? fail_with_errno(kFailed) : 0;
}

bool is_open_or_log(const OpenedService& service, const wchar_t* name) {
    if (!service.has_manager())
        log_error(L"OpenSCManager failed (%d)\n", GetLastError());
    else if (!service)
        log_error(L"OpenService %s failed (%d)\n", name, GetLastError());
    return static_cast<bool>(service);
}

std::wstring service_key(const wchar_t* name) { return std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\") + name; }

bool set_delayed_start(const wchar_t* name, bool delayed) {
    if (!isOsWindows7OrAbove()) {
        if (delayed)
            log_error(L"Service start type automatic delay is not supported for this OS, just automatic will be used");
        return !delayed;
    }
    if (!delayed && !read_value(HKEY_LOCAL_MACHINE, service_key(name), kDelayedValue)) return true;
    const LSTATUS status = write_dword(HKEY_LOCAL_MACHINE, service_key(name), kDelayedValue, delayed);
    if (status != ERROR_SUCCESS)
        log_error(L"Unable to set the delayed autostart for service %s (Code %ld)", name, status);
    return status == ERROR_SUCCESS;
}

int configured_start_type(const OpenedService& service, const wchar_t* name) {
    DWORD size = 0;
    if (!QueryServiceConfigW(service.get(), nullptr, 0, &size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        log_error(L"Unable to get needed buffer size for the service configuration of service %s(%d)\n", name,
                  GetLastError());
        return kFailed;
    }
    const HeapPtr<QUERY_SERVICE_CONFIGW> config(reinterpret_cast<QUERY_SERVICE_CONFIGW*>(heap_new<BYTE>(size)));
    if (config && QueryServiceConfigW(service.get(), config.get(), size, &size))
        return static_cast<int>(config->dwStartType);
    log_error(L"Unable to query the configuration of service %s(%d)\n", name, GetLastError());
    return kFailed;
}

}  // namespace

int service_ctrl(const wchar_t* name, int code) {
    const OpenedService service(name);
    if (!service) return fail_with_errno(service.has_manager() ? -11 : -10);
    SERVICE_STATUS status;
    const bool done = code == SERVICE_CTRL_START ? StartServiceW(service.get(), 0, nullptr)
                                                 : ControlService(service.get(), code, &status);
    return done ? 0 : fail_with_errno(-12);
}

int service_wait(const wchar_t* name, DWORD state) { return wait_while(name, state, std::nullopt); }

int service_wait_time(const wchar_t* name, DWORD state, int polls) { return wait_while(name, state, polls); }

int service_wait_time_for_state(const wchar_t* name, DWORD state, int polls) {
    const Polled outcome = poll_state(name, polls, [&](DWORD now) { return now == state; });
    if (outcome == Polled::failed) return fail_with_errno(kFailed);
    return outcome == Polled::done ? 0 : kFailed;
}

int setServiceStartType(const wchar_t* name, int start_type) {
    const bool delayed = start_type == SERVICE_START_TYPE_DELAYED;
    const DWORD type = delayed ? SERVICE_AUTO_START : start_type;
    const OpenedService service(name);
    if (!is_open_or_log(service, name)) return kFailed;
    SetLastError(ERROR_INVALID_PARAMETER);
    if (type > SERVICE_DISABLED ||
        !ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, type, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr)) {
        log_error(L"Changing start type of service %s failed (%d)\n", name, GetLastError());
        return kFailed;
    }
    if (type != SERVICE_AUTO_START) return 0;
    return guarded(false, [&] { return set_delayed_start(name, delayed); }) ? 0 : kFailed;
}

int getServiceStartType(const wchar_t* name) {
    const OpenedService service(name);
    if (!is_open_or_log(service, name)) return kFailed;
    const int type = configured_start_type(service, name);
    if (type != SERVICE_AUTO_START || !isOsWindows7OrAbove()) return type;
    return guarded(kFailed, [&] {
        const bool delayed = read_dword(HKEY_LOCAL_MACHINE, service_key(name), kDelayedValue) == 1u;
        return delayed ? int{SERVICE_START_TYPE_DELAYED} : type;
    });
}

int getServiceState(const wchar_t* name) {
    const OpenedService service(name);
    if (const auto state = service.state()) return static_cast<int>(*state);
    if (!service.has_manager())
        log_error(L"OpenSCManager failed! LastError: %i", GetLastError());
    else if (!service)
        log_error(L"OpenService %s failed! LastError: %i", name, GetLastError());
    else
        log_error(L"QueryServiceStatus failed! LastError: %i", GetLastError());
    return kFailed;
}

int is_luser_admin(const wchar_t* user) {
    Unique<BYTE*, NetApiBufferFree> block;
    DWORD count = 0;
    DWORD total = 0;
    if (!user || NetUserGetLocalGroups(nullptr, user, 0, LG_INCLUDE_INDIRECT, block.put(), MAX_PREFERRED_LENGTH, &count,
                                       &total) != NERR_Success)
        return 0;
    return names_administrators(reinterpret_cast<const LOCALGROUP_USERS_INFO_0*>(block.get()), count);
}

bool vemo::hostutil::names_administrators(const LOCALGROUP_USERS_INFO_0* groups, DWORD count) {
    return groups && std::ranges::any_of(std::span(groups, count), [](const auto& group) {
               return std::wcscmp(group.lgrui0_name, L"Administrators") == 0;
           });
}

int is_user_admin() {
    alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    BOOL is_member = FALSE;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
           CheckTokenMembership(nullptr, administrators, &is_member) && is_member;
}
