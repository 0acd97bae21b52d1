#include "devservices/bootprepd/passwords.h"

#include "base/encoding.h"
#include "base/registry.h"
#include "base/security.h"
#include "hostutil/convenience.h"

namespace bootprep {

std::optional<std::wstring> reset_password(const ResetAccount& account) {
    const std::optional<std::wstring> form = vemo::read_text(HKEY_LOCAL_MACHINE, kPasswordKey, account.value);
    if (!form || form->empty()) return std::nullopt;
    return vemo::unscrambled(vemo::to_ansi(*form));
}

long secure_password_key() {
    vemo::SecurityAttributes security(vemo::kAdministratorsOnly);
    if (!security) return static_cast<long>(GetLastError());
    HKEY key = nullptr;
    const LSTATUS created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPasswordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                            WRITE_DAC, security.get(), &key, nullptr);
    if (created != ERROR_SUCCESS) return created;
    const vemo::UniqueKey owner(key);
    // A key that was there keeps the access it had unless it is set again.
    return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             security.get()->lpSecurityDescriptor);
}

}  // namespace bootprep
