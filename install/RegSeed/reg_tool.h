// What is left to reg.exe: mounting hives, and exporting and importing keys. Failures become log entries.
#pragma once

#include "install/RegSeed/errors.h"

namespace vemo::regseed {

constexpr wchar_t kDefaultProfileMount[] = L"Def";

// Keeps the hive of a profile folder mounted at HKU\name for its lifetime. False when it could not be mounted.
class MountedHive {
public:
    MountedHive(const std::wstring& name, const std::wstring& profile_folder, ErrorText& errors);
    MountedHive(const MountedHive&) = delete;
    MountedHive& operator=(const MountedHive&) = delete;
    ~MountedHive();

    explicit operator bool() const { return mounted_; }

private:
    std::wstring mount_point_;
    ErrorText& errors_;
    bool mounted_;
};

// Exports the line's key into a new file of the folder.
[[nodiscard]] bool export_key(const RegLine& line, const std::wstring& folder, ErrorText& errors);

// The newest export goes first, so that what the first installation found prevails.
void importExportedKeys(const std::wstring& folder, const std::wstring& default_profile, ErrorText& errors);

}  // namespace vemo::regseed
