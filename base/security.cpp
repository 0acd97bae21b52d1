#include "base/security.h"

#include <aclapi.h>

#include <iterator>
#include <optional>
#include <vector>

#include "base/files.h"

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

// The account that we run as: SYSTEM on a device; under Wine, the one account that owns every file.
std::vector<char> own_account() {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return {};
    return user;
}

bool is_trusted_account(PSID account, const std::vector<char>& own) {
    return IsWellKnownSid(account, WinBuiltinAdministratorsSid) || IsWellKnownSid(account, WinLocalSystemSid) ||
           (!own.empty() && EqualSid(reinterpret_cast<const TOKEN_USER*>(own.data())->User.Sid, account));
}

// What lets nobody change a folder or what is in it: listing, reading, passing through.
constexpr ACCESS_MASK kReadAndRun = FILE_LIST_DIRECTORY | FILE_READ_EA | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                    READ_CONTROL | SYNCHRONIZE | GENERIC_READ | GENERIC_EXECUTE;

// An entry that only what is made inside inherits counts as well: the files that we write there get it.
bool only_trusted_may_change(PACL list, const std::vector<char>& own) {
    if (!list) return false;  // no list at all lets everyone do everything
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(list, index, &entry)) return false;
        switch (static_cast<const ACE_HEADER*>(entry)->AceType) {
            case ACCESS_DENIED_ACE_TYPE:
            case ACCESS_DENIED_CALLBACK_ACE_TYPE:
            case ACCESS_DENIED_OBJECT_ACE_TYPE:
            case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
                break;
            case ACCESS_ALLOWED_ACE_TYPE:
            case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
                auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
                if ((allowed->Mask & ~kReadAndRun) != 0 && !is_trusted_account(&allowed->SidStart, own)) return false;
                break;
            }
            default:  // other kinds of grant have no place on a folder of ours
                return false;
        }
    }
    return true;
}

// Owned by, and open to changes by, none but Administrators, SYSTEM and ourselves.
bool is_trusted_security(DWORD found, PSID owner, PACL list, PSECURITY_DESCRIPTOR block) {
    const LocalPtr<void> descriptor(block);
    if (found != ERROR_SUCCESS) return false;
    const std::vector<char> own = own_account();
    return owner && is_trusted_account(owner, own) && only_trusted_may_change(list, own);
}

// Every folder from the drive's root down to the one that holds the last name: a link anywhere would lead a write
// to another place.
bool plain_folders_above(const std::wstring& full) {
    for (size_t end = full.find(L'\\', full.find(L'\\') + 1); end != std::wstring::npos;
         end = full.find(L'\\', end + 1)) {
        if (end + 1 < full.size() && !is_plain_folder(full.substr(0, end))) return false;
    }
    return true;
}

constexpr SECURITY_INFORMATION kOwnerAndList = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

}  // namespace

bool create_product_folder(const std::wstring& path) {
    SecurityAttributes security(kProductFolder);
    if (!security) return false;
    const std::wstring parent = folder_of(path);
    if (!parent.empty() && GetFileAttributesW(parent.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !create_product_folder(parent))
        return false;
    if (CreateDirectoryW(path.c_str(), security.get())) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (!is_plain_folder(path)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (!keeps_access_lists(path)) return true;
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
    if (!full || !plain_folders_above(*full) || !is_plain_folder(*full)) return false;
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR block = nullptr;
    const DWORD found =
        GetNamedSecurityInfoW(full->c_str(), SE_FILE_OBJECT, kOwnerAndList, &owner, nullptr, &list, nullptr, &block);
    return is_trusted_security(found, owner, list, block);
}

bool is_trusted_file(HANDLE file, const std::wstring& path) {
    const std::optional<std::wstring> full = full_path(path);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!full || !plain_folders_above(*full) || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR block = nullptr;
    const DWORD found = GetSecurityInfo(file, SE_FILE_OBJECT, kOwnerAndList, &owner, nullptr, &list, nullptr, &block);
    return is_trusted_security(found, owner, list, block);
}

bool keeps_access_lists(const std::wstring& path) {
    wchar_t root[MAX_PATH + 1] = L"";
    DWORD flags = 0;
    // A volume that cannot be asked counts as one that keeps them, so that its lists decide.
    if (!GetVolumePathNameW(path.c_str(), root, static_cast<DWORD>(std::size(root))) ||
        !GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true;
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

}  // namespace vemo
