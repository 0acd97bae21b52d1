// reg.exe with what Wine's lacks: "load", "unload" and the 32-bit view of HKLM\SOFTWARE.
// Put it beside the program that is to find it. It leaves the rest to the system's reg.exe.
#include <windows.h>

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"
#include "base/registry.h"
#include "base/text.h"

using namespace vemo;

namespace {

void enable_privilege(const wchar_t* name) {
    UniqueHandle token;
    TOKEN_PRIVILEGES privileges{1, {{{}, SE_PRIVILEGE_ENABLED}}};
    OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.put());
    LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid);
    AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

// Holds the name of a mounted hive's file.
std::wstring note_of(const std::wstring& mount) { return L"C:\\test\\" + mount + L".mounted"; }

bool load(const std::wstring& mount, const std::wstring& file) {
    return is_file(file) && RegLoadKeyW(HKEY_USERS, mount.c_str(), file.c_str()) == ERROR_SUCCESS &&
           replace_file(note_of(mount), to_utf8(file));
}

// Wine writes nothing back to the file by itself.
bool unload(const std::wstring& mount) {
    const std::wstring file = from_utf8(read_file(note_of(mount)).value_or(""));
    return remove_file(file) &&
           RegSaveKeyW(open_key(HKEY_USERS, mount, KEY_READ).get(), file.c_str(), nullptr) == ERROR_SUCCESS &&
           delete_key_tree(HKEY_USERS, mount) == ERROR_SUCCESS && remove_file(note_of(mount));
}

bool on_wow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// A 64-bit Windows has two views; its own reg.exe, of 64 bits, sees both.
bool has_two_views() { return sizeof(void*) == 8 || on_wow64(); }

bool system_reg(const std::vector<std::wstring>& arguments) {
    const wchar_t* const reg = on_wow64() ? L"C:\\windows\\sysnative\\reg.exe" : L"C:\\windows\\system32\\reg.exe";
    return run_process(command_line(reg, arguments)) == 0u;
}

bool copy_replacing(const std::wstring& source, const std::wstring& target, const wchar_t* from, const wchar_t* to) {
    const auto content = read_file(source);
    return content && replace_file(target, utf16_bytes(replace_all(from_utf16_bytes(*content), from, to)));
}

// As with Windows, a file does not tell which view it is from.
bool transfer(std::vector<std::wstring> arguments) {
    constexpr wchar_t kNative[] = L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\";
    constexpr wchar_t kRedirected[] = L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\";
    const bool redirected = arguments.back() == L"/reg:32" && has_two_views();
    arguments.pop_back();
    if (!redirected) return system_reg(arguments);

    const std::wstring file = arguments.back();
    if (arguments[0] == L"import") {
        arguments.back() = L"C:\\test\\redirected.reg";
        return copy_replacing(file, arguments.back(), kNative, kRedirected) && system_reg(arguments);
    }
    arguments[1] = replace_all(arguments[1], L"HKLM\\SOFTWARE\\", L"HKLM\\SOFTWARE\\Wow6432Node\\");
    return system_reg(arguments) && copy_replacing(file, file, kRedirected, kNative);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    enable_privilege(SE_BACKUP_NAME);
    enable_privilege(SE_RESTORE_NAME);
    if (arguments.at(0) == L"load") return !load(file_name_of(arguments.at(1)), arguments.at(2));
    if (arguments.at(0) == L"unload") return !unload(file_name_of(arguments.at(1)));
    return !transfer(arguments);
}
