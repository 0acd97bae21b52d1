// "-i": applies input lines to the machine and the profiles, and saves first what they replace.
#pragma once

#include "install/RegSeed/errors.h"
#include "install/RegSeed/records.h"
#include "install/common/profiles.h"

namespace vemo::regseed {

class Installer {
public:
    Installer(const InstallerFiles& files, Findings& findings) : files_(files), findings_(findings) {}

    void installLine(const RegLine& line, ErrorText& errors);

private:
    void install_in_default_profile(const RegLine& line, ErrorText& errors);
    void install_in_profile(const RegLine& line, const Profile& profile, ErrorText& errors);

    // `line` addresses the place as it is reached now, `recorded` as a rollback will know it.
    // False when what is there could not be saved, and therefore must not be changed.
    bool backupCurrentValue(const RegLine& line, const RegLine& recorded, ErrorText& errors);
    bool export_if_deleted(const RegLine& line, ErrorText& errors);
    void remember_values_below(const RegLine& line);

    const InstallerFiles& files_;
    Findings& findings_;
    std::map<std::wstring, RegValue> deleted_values_;  // of the keys that this run has deleted, by identity
};

}  // namespace vemo::regseed
