#include "install/RegSeed/reg_tool.h"

#include <algorithm>

#include "base/boundary.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"

namespace vemo::regseed {
namespace {

constexpr std::wstring_view kExtension = L".reg";
constexpr std::wstring_view kX64Extension = L".x64.reg";
constexpr wchar_t kNumberSign = L'#';

std::wstring quoted(std::wstring_view text) { return quote_argument(text, Quotes::always); }
const wchar_t* view_option(bool x64) { return x64 ? L" /reg:64" : L" /reg:32"; }

// The exit code, or the error that kept the command from starting.
long runHidden(const std::wstring& command) {
    const std::optional<DWORD> exit_code = run_process(command);
    return static_cast<long>(exit_code ? *exit_code : GetLastError());
}

bool execute(const std::wstring& command, ErrorText& errors) {
    return errors.check(runHidden(command), L"executing", command);
}

std::vector<FolderEntry> exports_in(const std::wstring& folder) {
    return list_folder(folder, L"*.reg").value_or(std::vector<FolderEntry>());
}

// "SOFTWARE_Last.reg". When the folder has exports already, their count tells the order: "SOFTWARE_Last#2.reg".
std::wstring new_export_file(const RegLine& line, const std::wstring& folder) {
    constexpr size_t kLongestStem = 100;
    const size_t last_slash = line.key.rfind(L'\\');
    std::wstring stem =
        (last_slash == std::wstring::npos ? L"" : line.first_part()) + L"_" + line.key.substr(last_slash + 1);
    stem.resize(std::min(stem.size(), kLongestStem));
    std::ranges::replace_if(
        stem, [](wchar_t c) { return c < L' ' || std::wcschr(L"/:*?\"<>|#.", c); }, L'_');

    for (size_t number = exports_in(folder).size();; ++number) {
        const std::wstring name = number == 0 ? stem : stem + kNumberSign + std::to_wstring(number);
        const std::wstring file = join_path(folder, name).append(line.x64 ? kX64Extension : kExtension);
        if (!is_file(file)) return file;
    }
}

unsigned long export_number(const FolderEntry& file) {
    const size_t sign = file.name.rfind(kNumberSign);
    return sign == std::wstring::npos ? 0 : std::wcstoul(file.name.c_str() + sign + 1, nullptr, 10);
}

bool is_of_default_profile(const std::wstring& file) {
    return contains_nocase(decode_text(read_file(file).value_or("")), L"\n[HKEY_USERS\\Def\\");
}

}  // namespace

MountedHive::MountedHive(const std::wstring& name, const std::wstring& profile_folder, ErrorText& errors)
    : mount_point_(L"HKU\\" + name), errors_(errors) {
    const std::wstring file = join_path(profile_folder, L"NTUSER.dat");
    mounted_ = errors.check(runHidden(L"reg.exe load " + quoted(mount_point_) + L" " + quoted(file)), L"loading hive",
                            mount_point_);
}

MountedHive::~MountedHive() {
    if (!mounted_) return;
    guarded([this] {
        errors_.check(runHidden(L"reg.exe unload " + quoted(mount_point_)), L"unloading hive", mount_point_);
    });
}

bool export_key(const RegLine& line, const std::wstring& folder, ErrorText& errors) {
    create_folders(folder);
    const std::wstring file = new_export_file(line, folder);
    if (execute(L"reg.exe export " + quoted(line.path()) + L" " + quoted(file) + view_option(line.x64), errors))
        return true;
    remove_file(file);
    return false;
}

void importExportedKeys(const std::wstring& folder, const std::wstring& default_profile, ErrorText& errors) {
    std::vector<FolderEntry> exports = exports_in(folder);
    std::ranges::stable_sort(exports, std::greater(), export_number);
    for (const FolderEntry& entry : exports) {
        const std::wstring file = join_path(folder, entry.name);
        std::optional<MountedHive> hive;
        if (is_of_default_profile(file) && !hive.emplace(kDefaultProfileMount, default_profile, errors)) continue;
        execute(L"reg.exe import " + quoted(file) + view_option(entry.name.ends_with(kX64Extension)), errors);
    }
}

}  // namespace vemo::regseed
