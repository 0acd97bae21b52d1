// The access list of the request pipe, built step by step so that a failing step is named in the log.
#pragma once

#include <windows.h>

#include "base/handles.h"

namespace vemo::update {

// Full access for SYSTEM and Administrators, nothing for anyone else. Test it before use: a step that failed has
// been logged, and without a descriptor the pipe would be open to everyone.
class RequestPipeSecurity {
public:
    RequestPipeSecurity();

    explicit operator bool() const { return ready_; }
    SECURITY_ATTRIBUTES* get() { return &attributes_; }

private:
    LocalPtr<SECURITY_DESCRIPTOR> descriptor_;
    Unique<PSECURITY_DESCRIPTOR, LocalFree> access_list_source_;
    SECURITY_ATTRIBUTES attributes_{};
    bool ready_ = false;
};

}  // namespace vemo::update
