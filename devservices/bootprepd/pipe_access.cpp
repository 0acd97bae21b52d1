#include "devservices/bootprepd/pipe_access.h"

// aclapi.h needs the types of windows.h.
#include <aclapi.h>

#include "devservices/bootprepd/log.h"

namespace bootprep {
namespace {

EXPLICIT_ACCESS_W full_access_for(PSID sid) {
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = GENERIC_ALL;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    return entry;
}

}  // namespace

PipeAccess::PipeAccess() : ready_(build()) {}

bool PipeAccess::build() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  administrators_.put())) {
        kLibraryLog.error(L"Cannot allocate and initialize sid (administrators)");
        return false;
    }
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, system_.put())) {
        kLog.error(L"Cannot allocate and initialize sid (system) (code %lu)", GetLastError());
        return false;
    }
    EXPLICIT_ACCESS_W entries[] = {full_access_for(administrators_.get()), full_access_for(system_.get())};
    if (const DWORD error = SetEntriesInAclW(2, entries, nullptr, list_.put())) {
        kLog.error(L"SetEntriesInAcl Error %u\n", static_cast<unsigned>(error));
        return false;
    }
    descriptor_.reset(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
    if (!descriptor_) {
        kLog.error(L"Error: Local alloc error");
        return false;
    }
    if (!InitializeSecurityDescriptor(descriptor_.get(), SECURITY_DESCRIPTOR_REVISION)) {
        kLog.error(L"Error while initializing of security descriptor");
        return false;
    }
    // Nothing inherited: the list is the whole of the access.
    if (!SetSecurityDescriptorDacl(descriptor_.get(), TRUE, list_.get(), FALSE) ||
        !SetSecurityDescriptorControl(descriptor_.get(), SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        kLog.error(L"Error: Cannot add acl to security descriptor");
        return false;
    }
    attributes_.lpSecurityDescriptor = descriptor_.get();
    return true;
}

}  // namespace bootprep
