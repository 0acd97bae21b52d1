#include "install/RegSeed/installer.h"

#include <userenv.h>

#include "base/files.h"
#include "install/RegSeed/item.h"
#include "install/RegSeed/reg_tool.h"

namespace vemo::regseed {
namespace {

constexpr wchar_t kWriting[] = L"writing/deleting key/value";

bool key_exists(const RegLine& line) {
    return open_key(line.hive(), line.key, KEY_READ, line.view()) || GetLastError() != ERROR_FILE_NOT_FOUND;
}

bool is_service_account(const Profile& profile) {
    const std::wstring sid = to_upper(profile.sid);
    return sid == L"S-1-5-18" || sid == L"S-1-5-19" || sid == L"S-1-5-20";
}

std::optional<std::wstring> default_profile_folder() {
    wchar_t folder[MAX_PATH];
    DWORD size = MAX_PATH;
    if (GetDefaultUserProfileDirectoryW(folder, &size)) return folder;
    const auto listed =
        read_text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", L"Default");
    return listed ? std::optional(expand_environment(*listed)) : std::nullopt;
}

}  // namespace

void Installer::installLine(const RegLine& line, ErrorText& errors) {
    if (line.root == L"HKU" && starts_with_nocase(line.key, L"DEF")) return install_in_default_profile(line, errors);
    if (line.root == L"HKU" && starts_with_nocase(line.key, L"USER")) {
        for (const Profile& profile : list_profiles(line.x64)) {
            if (!is_service_account(profile)) install_in_profile(line, profile, errors);
        }
        return;
    }
    if (!backupCurrentValue(line, line, errors) || !export_if_deleted(line, errors)) return;
    const LSTATUS status = writeRegistryItem(line, Direction::forward);
    if (line.deletes_key()) {
        errors.check(status, L"deleting key", line.path());
    } else {
        errors.check(status, kWriting, assignment(line));
    }
}

void Installer::install_in_default_profile(const RegLine& line, ErrorText& errors) {
    const std::optional<std::wstring> folder = default_profile_folder();
    if (!folder) {
        errors.entries += L"Could not get default user profile directory\n";
        return;
    }
    const MountedHive hive(kDefaultProfileMount, *folder, errors);
    if (!hive || !backupCurrentValue(line, line, errors) || !export_if_deleted(line, errors)) return;
    errors.check(writeRegistryItem(line, Direction::forward), kWriting, default_profile_assignment(line));
}

void Installer::install_in_profile(const RegLine& line, const Profile& profile, ErrorText& errors) {
    const RegLine recorded = line.at(L"HKU", profile.name() + L"\\" + line.key_rest());
    const auto install = [&](const RegLine& reached) {
        if (!backupCurrentValue(reached, recorded, errors)) return;
        errors.check(writeRegistryItem(reached, Direction::forward), kWriting, assignment(reached));
    };
    if (open_key(HKEY_USERS, profile.sid, KEY_READ))
        return install(line.at(L"HKU", profile.sid + L"\\" + line.key_rest()));
    if (profile.name() == environment_variable(L"USERNAME")) return install(line.at(L"HKCU", line.key_rest()));
    if (const MountedHive hive{profile.name(), profile.path, errors}) install(recorded);
}

bool Installer::backupCurrentValue(const RegLine& line, const RegLine& recorded, ErrorText& errors) {
    if (line.name.empty()) {
        findings_.note(recorded, key_exists(line) ? Finding::present : Finding::absent);
        return true;
    }
    std::optional<RegValue> old_value = current_value(line);
    long status = old_value || GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : static_cast<long>(GetLastError());
    if (status == 0) {
        // The rollback imports a deleted key again; a line that has refilled it must not take those values along.
        if (!old_value && deleted_values_.contains(line.identity())) old_value = deleted_values_[line.identity()];

        Finding finding = old_value ? Finding::present : Finding::absent;
        if (old_value && line.mark == Mark::plus && contains(whole_text(*old_value), line.data))
            finding = Finding::has_text;
        const bool is_our_own = findings_.note(recorded, finding) == Finding::absent;
        if (!old_value || is_our_own || line.mark == Mark::plus) return true;
        status = static_cast<long>(appendBackupLine(files_, recorded, *old_value));
    }
    return errors.check(status, L"backing up value", line.path() + L"\\" + line.name);
}

bool Installer::export_if_deleted(const RegLine& line, ErrorText& errors) {
    if (!line.deletes_key() || !key_exists(line)) return true;
    if (!export_key(line, files_.exports, errors)) return false;
    remember_values_below(line);
    return true;
}

void Installer::remember_values_below(const RegLine& line) {
    const UniqueKey key = open_key(line.hive(), line.key, KEY_READ, line.view());
    RegLine member = line;
    for (const std::wstring& name : value_names(key.get())) {
        member.name = name.empty() ? L"@" : name;
        if (const auto value = read_value(key.get(), name)) deleted_values_.emplace(member.identity(), *value);
    }
    for (const std::wstring& name : subkey_names(key.get()))
        remember_values_below(line.at(line.root, line.key + L"\\" + name));
}

}  // namespace vemo::regseed
