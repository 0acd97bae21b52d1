#include "base/security.h"

#include <aclapi.h>

#include <optional>
#include <vector>

namespace vemo {
namespace {

bool is_plain_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<std::wstring> full_path(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0) return std::nullopt;
        if (size < full.size()) return full.substr(0, size);
        full.resize(size);
    }
}

bool is_own_account(PSID owner) {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return false;
    return EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner);
}

bool is_trusted_owner(const std::wstring& path) {
    PSID owner = nullptr;
    LocalPtr<void> descriptor;
    PSECURITY_DESCRIPTOR block = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &block) != ERROR_SUCCESS)
        return false;
    descriptor.reset(block);
    return owner && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid) ||
                     is_own_account(owner));
}

}  // namespace

bool create_product_folder(const std::wstring& path) {
    SecurityAttributes security(kProductFolder);
    if (!security) return false;
    if (CreateDirectoryW(path.c_str(), security.get())) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (!is_plain_folder(path)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    PSID owner = nullptr;
    PACL list = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    GetSecurityDescriptorOwner(security.get()->lpSecurityDescriptor, &owner, &defaulted);
    GetSecurityDescriptorDacl(security.get()->lpSecurityDescriptor, &present, &list, &defaulted);
    const DWORD error = SetNamedSecurityInfoW(
        const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, owner, nullptr,
        list, nullptr);
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

bool is_trusted_folder(const std::wstring& path) {
    const std::optional<std::wstring> full = full_path(path);
    if (!full) return false;
    // Every folder from the drive's root down: a link anywhere would lead the write to another place.
    for (size_t end = full->find(L'\\', full->find(L'\\') + 1); end != std::wstring::npos;
         end = full->find(L'\\', end + 1)) {
        if (!is_plain_folder(full->substr(0, end))) return false;
    }
    return is_plain_folder(*full) && is_trusted_owner(*full);
}

}  // namespace vemo
