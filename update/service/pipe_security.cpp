#include "update/service/pipe_security.h"

#include "base/security.h"
#include "hostutil/logging.h"

namespace vemo::update {

RequestPipeSecurity::RequestPipeSecurity() {
    descriptor_.reset(static_cast<SECURITY_DESCRIPTOR*>(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH)));
    if (!descriptor_) {
        xplogErrA("Error: Cannot allocate memory.");
        return;
    }
    if (!InitializeSecurityDescriptor(descriptor_.get(), SECURITY_DESCRIPTOR_REVISION)) {
        xplogErrA("Error: initializing of security descriptor: %ld", long(GetLastError()));
        return;
    }
    // The list itself comes of the one text that every administrators-only object of ours uses.
    PACL list = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    const bool set = ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdministratorsOnly, SDDL_REVISION_1,
                                                                          access_list_source_.put(), nullptr) &&
                     GetSecurityDescriptorDacl(access_list_source_.get(), &present, &list, &defaulted) && present &&
                     list && SetSecurityDescriptorDacl(descriptor_.get(), TRUE, list, FALSE) &&
                     SetSecurityDescriptorControl(descriptor_.get(), SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    if (!set) {
        xplogErrA("Error: Cannot set ACL in security descriptor: %ld", long(GetLastError()));
        return;
    }
    attributes_ = {sizeof attributes_, descriptor_.get(), FALSE};
    ready_ = true;
}

}  // namespace vemo::update
