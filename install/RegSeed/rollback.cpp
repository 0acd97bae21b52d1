#include "install/RegSeed/rollback.h"

#include <algorithm>

#include "base/files.h"
#include "install/RegSeed/item.h"
#include "install/RegSeed/reg_tool.h"
#include "install/common/profiles.h"

namespace vemo::regseed {
namespace {

constexpr wchar_t kWriting[] = L"writing Registry Value";
constexpr wchar_t kDefaultProfile[] = L"Default";

bool isExcludedValue(const RegLine& line) {
    return line.key_rest() == L"Control Panel\\Desktop" && line.name == L"Wallpaper";
}

bool lies_in(const RegLine& line, std::wstring_view first_part) { return equals_nocase(line.first_part(), first_part); }

bool write_backward(const RegLine& line, ErrorText& errors) {
    return errors.check(writeRegistryItem(line, Direction::backward), kWriting, assignment(line));
}

void remove(const RegLine& line, ErrorText& errors) {
    errors.check(deleteRegistryItem(line), L"deleting Registry Value", line.path() + L"\\" + line.name);
}

}  // namespace

Rollback::Rollback(const InstallerFiles& files, const Findings& findings)
    : files_(files), findings_(findings), own_profile_(expand_environment(L"%USERPROFILE%")) {}

std::wstring Rollback::neighbour_profile(const std::wstring& name) const { return own_profile_ + L"\\..\\" + name; }

void Rollback::import_exports(ErrorText& errors) const {
    importExportedKeys(files_.exports, neighbour_profile(kDefaultProfile), errors);
}

void Rollback::restoreLine(const RegLine& line, ErrorText& errors) {
    const bool of_user = line.root == L"HKU";
    (of_user ? restored_user_labels_ : restored_machine_labels_).insert(line.label);
    // A later backup of the same value holds what an earlier installation wrote.
    if (!restored_values_.insert(line.identity()).second) return;
    if (of_user) return restore_user_value(line, errors);
    write_backward(line, errors);
}

void Rollback::restore_user_value(const RegLine& line, ErrorText& errors) {
    if (lies_in(line, L"DEF")) {
        default_profile_backups_.push_back(line);
        if (const MountedHive hive{kDefaultProfileMount, neighbour_profile(kDefaultProfile), errors}) {
            errors.check(writeRegistryItem(line, Direction::backward), kWriting, default_profile_assignment(line));
        }
        return;
    }
    const std::wstring name = line.first_part();
    restored_profiles_.insert(name);
    if (name == file_name_of(own_profile_)) {
        write_backward(line.at(L"HKCU", line.key_rest()), errors);
    } else if (open_key(HKEY_USERS, name, KEY_READ)) {  // ".DEFAULT", or the SID of a service account
        write_backward(line, errors);
    } else if (const MountedHive hive{name, neighbour_profile(name), errors}) {
        write_backward(line, errors);
    }
}

void Rollback::unrollLine(const RegLine& line, ErrorText& errors) {
    if (line.root != L"HKU") {
        if (!restored_machine_labels_.contains(line.label)) undo(line, line, errors);
        return;
    }
    if (lies_in(line, L"USER")) return unroll_in_profiles(line, errors);
    if (restored_user_labels_.contains(line.label)) return;
    if (lies_in(line, L".DEFAULT")) return undo(line, line, errors);
    if (!lies_in(line, L"DEF")) return;
    if (const MountedHive hive{kDefaultProfileMount, neighbour_profile(kDefaultProfile), errors})
        undo(line, line, errors);
}

void Rollback::unroll_in_profiles(const RegLine& line, ErrorText& errors) {
    if (isExcludedValue(line)) return;
    const RegLine* inherited = defaultProfileBackupData(line);
    for (const Profile& profile : list_profiles(line.x64)) {
        if (profile.is_of_service() || restored_profiles_.contains(profile.name())) continue;

        const RegLine recorded = line.at(L"HKU", profile.name() + L"\\" + line.key_rest());
        const auto unroll = [&](RegLine reached) {
            if (!inherited) return undo(reached, recorded, errors);
            reached.data = inherited->data;
            reached.exact = inherited->value();
            write_backward(reached, errors);
        };
        if (profile.name() == environment_variable(L"USERNAME") || profile.name() == file_name_of(own_profile_)) {
            unroll(line.at(L"HKCU", line.key_rest()));
        } else if (const MountedHive hive{profile.name(), profile.path, errors}) {
            unroll(recorded);
        }
    }
}

void Rollback::undo(const RegLine& line, const RegLine& recorded, ErrorText& errors) {
    if (line.mark == Mark::none) {
        // On a 32-bit Windows a line and its twin with the x64 mark name one value, which the first has removed.
        if (removed_values_.insert(line.identity()).second) remove(line, errors);
        return;
    }

    const std::optional<Finding> finding = findings_.find(recorded);
    const bool was_absent = finding == Finding::absent;
    const bool changed_nothing = line.mark == Mark::plus ? finding == Finding::has_text : was_absent;
    if (changed_nothing || !write_backward(line, errors) || !was_absent || line.name.empty()) return;

    // The line has created the value, and what others have appended since may stay.
    const std::optional<RegValue> left = current_value(line);
    if (left && whole_text(*left).empty()) remove(line, errors);
}

const RegLine* Rollback::defaultProfileBackupData(const RegLine& line) const {
    const auto backup = std::ranges::find_if(default_profile_backups_, [&line](const RegLine& saved) {
        return saved.key_rest() == line.key_rest() && saved.name == line.name;
    });
    return backup == default_profile_backups_.end() || backup->data.empty() ? nullptr : &*backup;
}

}  // namespace vemo::regseed
