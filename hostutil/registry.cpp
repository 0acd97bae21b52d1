#include <cstring>

#include "base/boundary.h"
#include "base/text.h"
#include "hostutil/internal.h"
#include "hostutil/registry_core.h"

namespace vemo::hostutil {
namespace {

constexpr wchar_t kProfileList[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr DWORD kNameSize = 1000;
constexpr DWORD kCopyCharacters = 3072;

int last_error() { return static_cast<int>(GetLastError()); }

LSTATUS query(HKEY key, const wchar_t* name, DWORD* type, void* data, DWORD* size) {
    return RegQueryValueExW(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
LSTATUS query(HKEY key, const char* name, DWORD* type, void* data, DWORD* size) {
    return RegQueryValueExA(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
LSTATUS store(HKEY key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
}
LSTATUS store(HKEY key, const char* name, DWORD type, const void* data, DWORD size) {
    return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
}

// Empty after a failure, whose code is left in the last error.
Names list_names(auto name_at) {
    return guarded(Names(), [&] {
        Names names;
        for (DWORD index = 0;; ++index) {
            wchar_t name[kNameSize];
            DWORD length = kNameSize;
            const LSTATUS status = name_at(index, name, &length);
            SetLastError(status);
            if (status != ERROR_SUCCESS) return status == ERROR_NO_MORE_ITEMS ? names : Names();
            names.emplace_back(name, length);
        }
    });
}

// Makes the `size` bytes end in `zeros` zero characters, behind what was read if need be.
template <class Char> bool terminate(void* data, DWORD size, DWORD room, size_t zeros) {
    Char* const text = static_cast<Char*>(data);
    Char* const end = text + size / sizeof(Char);
    if (size / sizeof(Char) >= zeros && std::all_of(end - zeros, end, [](Char c) { return c == 0; })) return true;
    if (size / sizeof(Char) + zeros > room / sizeof(Char)) return false;
    std::fill_n(end, zeros, Char());
    return true;
}

bool names_root(const wchar_t* path) { return !path || trim(path, L"\\").empty(); }

int log_profile_failure(int error) {
    const std::wstring text = system_message(error);
    if (text.empty())
        log_error(L"Format message failed with 0x%x", GetLastError());
    else
        log_error(L"%s", text);
    return error;
}

}  // namespace

UniqueKey KeyPath::open(REGSAM access) const {
    UniqueKey key;
    SetLastError(RegOpenKeyExW(root, path, 0, access | static_cast<REGSAM>(view), key.put()));
    return key;
}

bool KeyPath::exists() const { return static_cast<bool>(open(KEY_READ)); }

bool KeyPath::create() const {
    return path && guarded(false, [&] { return static_cast<bool>(create_key(root, path, KEY_CREATE_SUB_KEY, view)); });
}

Names KeyPath::subkeys() const {
    const UniqueKey key = open(KEY_ALL_ACCESS);
    if (!key) {
        log_error(L"RegOpenKeyEx failed: %i", last_error());
        return {};
    }
    Names names = list_names([&](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(key.get(), index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
    if (names.empty() && last_error() != ERROR_NO_MORE_ITEMS) log_error(L"RegEnumKeyEx failed: %i", last_error());
    return names;
}

Names KeyPath::values() const {
    const UniqueKey key = open(KEY_READ);
    return list_names([&](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumValueW(key.get(), index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

template <class Char> int KeyPath::get(const Char* name, DWORD* type, void* data, DWORD* size) const {
    if (!data || !size) return ERROR_INVALID_PARAMETER;
    const UniqueKey key = open(KEY_QUERY_VALUE);
    if (!key) return last_error();
    const DWORD room = *size;
    DWORD found_type = REG_NONE;
    if (const LSTATUS status = query(key.get(), name, &found_type, data, size)) return status;
    if (type) *type = found_type;

    const bool is_list = found_type == REG_MULTI_SZ;
    const size_t zeros = is_list ? 2 : found_type == REG_SZ || found_type == REG_EXPAND_SZ;
    if (terminate<Char>(data, *size, room, zeros)) return ERROR_SUCCESS;
    *size += zeros * sizeof(Char);
    return is_list ? ERROR_INSUFFICIENT_BUFFER : ERROR_MORE_DATA;
}

template <class Char> int KeyPath::set(const Char* name, DWORD type, const void* data, DWORD size) const {
    if (!data && size > 0) return ERROR_INVALID_PARAMETER;
    const UniqueKey key = open(kBuild.is_static ? KEY_SET_VALUE : KEY_ALL_ACCESS);
    const int error = key ? store(key.get(), name, type, data, size) : last_error();
    if (key && error) log_error(L"RegSetValueEx failed: (%i)", error);
    if (!key && error != ERROR_FILE_NOT_FOUND) log_error(L"RegOpenKeyEx failed: (%i)", error);
    return error;
}

template <class Char>
int copy_value(const KeyPath& from, const Char* from_name, const KeyPath& to, const Char* to_name) {
    Char data[kCopyCharacters];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    const UniqueKey source = from.open(KEY_ALL_ACCESS);
    if (const int error = source ? query(source.get(), from_name, &type, data, &size) : last_error()) return error;
    const UniqueKey destination = to.open(KEY_ALL_ACCESS);
    return destination ? store(destination.get(), to_name, type, data, size) : last_error();
}

template int KeyPath::get(const char*, DWORD*, void*, DWORD*) const;
template int KeyPath::get(const wchar_t*, DWORD*, void*, DWORD*) const;
template int KeyPath::set(const char*, DWORD, const void*, DWORD) const;
template int KeyPath::set(const wchar_t*, DWORD, const void*, DWORD) const;
template int copy_value(const KeyPath&, const char*, const KeyPath&, const char*);
template int copy_value(const KeyPath&, const wchar_t*, const KeyPath&, const wchar_t*);

int KeyPath::delete_value(const wchar_t* name) const {
    const UniqueKey key = open(KEY_ALL_ACCESS);
    return key ? RegDeleteValueW(key.get(), name) : last_error();
}

int KeyPath::delete_subkeys() const {
    if (names_root(path)) return ERROR_INVALID_PARAMETER;
    const Names names = subkeys();
    if (names.empty()) return ERROR_SUCCESS;
    const UniqueKey key = open(KEY_ALL_ACCESS);
    if (!key) return last_error();
    int result = ERROR_SUCCESS;
    for (const std::wstring& name : names)
        if (const int error = KeyPath{key.get(), name.c_str(), view}.delete_tree()) result = error;
    return result;
}

int KeyPath::delete_tree() const {
    if (names_root(path)) return ERROR_INVALID_PARAMETER;
    // The values go first, so that they are gone even when the key has to stay.
    for (const std::wstring& name : values()) delete_value(name.c_str());
    if (const int error = delete_subkeys()) return error;
    const LSTATUS status = RegDeleteKeyExW(root, path, static_cast<REGSAM>(view), 0);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

int read_profiles(RegView view, size_t longest_path, std::vector<Profile>& profiles) {
    return guarded(ERROR_NOT_ENOUGH_MEMORY, [&]() -> int {
        const UniqueKey list = KeyPath{HKEY_LOCAL_MACHINE, kProfileList, view}.open(KEY_ALL_ACCESS);
        if (!list) return log_profile_failure(last_error());
        for (const std::wstring& sid : subkey_names(list.get())) {
            const auto path = read_value(list.get(), sid, L"ProfileImagePath", view);
            if (!path && last_error() == ERROR_FILE_NOT_FOUND) continue;
            if (!path) return log_profile_failure(last_error());
            if (path->text().size() > longest_path) return log_profile_failure(ERROR_MORE_DATA);
            profiles.push_back({sid, path->text()});
        }
        return ERROR_SUCCESS;
    });
}

}  // namespace vemo::hostutil
