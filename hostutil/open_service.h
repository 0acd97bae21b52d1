// Internal: a service opened with full access, with the service manager that it came from.
#pragma once

#include <optional>

#include "base/handles.h"

namespace vemo::hostutil {

inline UniqueService open_service_manager() {
    return UniqueService(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

// A failure leaves its reason in the last error.
class OpenedService {
public:
    explicit OpenedService(const wchar_t* name)
        : manager_(open_service_manager()),
          service_(manager_ ? OpenServiceW(manager_.get(), name, SERVICE_ALL_ACCESS) : nullptr) {}

    explicit operator bool() const { return static_cast<bool>(service_); }
    bool has_manager() const { return static_cast<bool>(manager_); }
    SC_HANDLE get() const { return service_.get(); }

    std::optional<DWORD> state() const {
        SERVICE_STATUS status;
        if (!service_ || !QueryServiceStatus(get(), &status)) return std::nullopt;
        return status.dwCurrentState;
    }

private:
    UniqueService manager_;
    UniqueService service_;
};

}  // namespace vemo::hostutil
