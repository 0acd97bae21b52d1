// "-u": imports the exported keys, restores the backup lines, then unrolls the input lines that are left.
#pragma once

#include <set>

#include "install/RegSeed/errors.h"
#include "install/RegSeed/records.h"

namespace vemo::regseed {

// Call the three steps in their order: unrolling skips what has been restored.
class Rollback {
public:
    Rollback(const InstallerFiles& files, const Findings& findings);

    void import_exports(ErrorText& errors) const;
    void restoreLine(const RegLine& line, ErrorText& errors);
    void unrollLine(const RegLine& line, ErrorText& errors);

private:
    [[nodiscard]] std::wstring neighbour_profile(const std::wstring& name) const;
    void restore_user_value(const RegLine& line, ErrorText& errors);
    void unroll_in_profiles(const RegLine& line, ErrorText& errors);
    // `line` addresses the place as it is reached now, `recorded` as the installation knew it.
    void undo(const RegLine& line, const RegLine& recorded, ErrorText& errors);
    [[nodiscard]] const RegLine* defaultProfileBackupData(const RegLine& line) const;

    const InstallerFiles& files_;
    const Findings& findings_;
    const std::wstring own_profile_;
    std::set<std::wstring> restored_values_;
    std::set<std::wstring> restored_user_labels_;
    std::set<std::wstring> restored_machine_labels_;
    std::set<std::wstring> restored_profiles_;
    std::set<std::wstring> removed_values_;
    std::vector<RegLine> default_profile_backups_;
};

}  // namespace vemo::regseed
