#include "install/common/user_admin.h"

#include <cstdio>

#include "base/handles.h"

namespace {

HRESULT last_error_result() {
    const DWORD error = GetLastError();
    return HRESULT_FROM_WIN32(error);
}

// A null token stands for that of the calling thread.
bool check_membership(HANDLE token, BOOL* member) {
    alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    BOOL found = FALSE;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) return false;
    if (!CheckTokenMembership(token, administrators, &found)) return false;
    *member = found ? TRUE : FALSE;
    return true;
}

HRESULT check_linked_token(HANDLE token, BOOL* member) {
    TOKEN_LINKED_TOKEN link{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenLinkedToken, &link, sizeof link, &size)) {
        const bool has_none =
            GetLastError() == ERROR_NO_SUCH_LOGON_SESSION || GetLastError() == ERROR_PRIVILEGE_NOT_HELD;
        return has_none ? S_OK : last_error_result();
    }
    const vemo::UniqueHandle linked(link.LinkedToken);
    if (!check_membership(linked.get(), member)) return last_error_result();
    std::fputws(*member ? L"The user is in admin group, and the process is not elevated.\n"
                        : L"The user is not in admin group.\n",
                stdout);
    return S_OK;
}

}  // namespace

HRESULT IsUserAdmin(BOOL* administrator) {
    *administrator = FALSE;
    vemo::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return last_error_result();
    if (!check_membership(nullptr, administrator)) return last_error_result();
    if (*administrator) return S_OK;

    OSVERSIONINFOW version{.dwOSVersionInfoSize = sizeof version};
    if (!GetVersionExW(&version)) return last_error_result();
    const bool has_account_control = version.dwMajorVersion > 5;
    return has_account_control ? check_linked_token(token.get(), administrator) : S_OK;
}
