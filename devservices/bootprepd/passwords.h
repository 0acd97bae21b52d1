// The passwords that a settings reset gives the local accounts. The installation keeps them scrambled under a key
// that only SYSTEM and the administrators can read.
#pragma once

#include <optional>
#include <string>

namespace bootprep {

inline constexpr wchar_t kPasswordKey[] = L"SYSTEM\\VEMO\\bootprepd";

struct ResetAccount {
    const wchar_t* account;
    const wchar_t* value;  // under kPasswordKey
};

inline constexpr ResetAccount kResetAccounts[] = {
    {L"administrator", L"AdministratorResetPassword"},
    {L"user", L"UserResetPassword"},
};

// Nothing when the installation provided none, or its form is damaged.
std::optional<std::wstring> reset_password(const ResetAccount& account);

// Creates the key, or narrows the access of the one that is there. 0 or the Windows error.
long secure_password_key();

}  // namespace bootprep
