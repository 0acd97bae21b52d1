// Who may use the boot service's pipe: the local Administrators and SYSTEM, with full access, and nobody else.
#pragma once

#include <windows.h>

#include "base/handles.h"

namespace bootprep {

// Built step by step, each failure logged. Test it before use: without it the pipe would be open to everyone.
class PipeAccess {
public:
    PipeAccess();
    PipeAccess(const PipeAccess&) = delete;
    PipeAccess& operator=(const PipeAccess&) = delete;

    explicit operator bool() const { return ready_; }
    SECURITY_ATTRIBUTES* get() { return &attributes_; }

private:
    bool build();

    vemo::Unique<PSID, FreeSid> administrators_, system_;
    vemo::Unique<PACL, LocalFree> list_;
    vemo::Unique<PSECURITY_DESCRIPTOR, LocalFree> descriptor_;
    SECURITY_ATTRIBUTES attributes_{sizeof attributes_, nullptr, FALSE};
    bool ready_ = false;
};

}  // namespace bootprep
