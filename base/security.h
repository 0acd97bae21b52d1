// Access lists for the objects that we create.
#pragma once

#include <windows.h>
// sddl.h needs the types of windows.h.
#include <sddl.h>

#include "base/handles.h"

namespace vemo {

// Full access for SYSTEM and Administrators; nothing inherited, nothing for anyone else.
constexpr wchar_t kAdministratorsOnly[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

// SECURITY_ATTRIBUTES from an SDDL text. Test it before use: without a descriptor an object is wide open.
class SecurityAttributes {
public:
    explicit SecurityAttributes(const wchar_t* sddl) {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor_.put(), nullptr);
        attributes_ = {sizeof attributes_, descriptor_.get(), FALSE};
    }

    explicit operator bool() const { return static_cast<bool>(descriptor_); }
    SECURITY_ATTRIBUTES* get() { return &attributes_; }

private:
    Unique<PSECURITY_DESCRIPTOR, LocalFree> descriptor_;
    SECURITY_ATTRIBUTES attributes_;
};

}  // namespace vemo
