// The files of the "Installer" folder.
#pragma once

#include <map>

#include "install/RegSeed/line.h"

namespace vemo::regseed {

struct InstallerFiles {
    explicit InstallerFiles(const std::wstring& installation_folder);

    std::wstring global_input, user_input;
    std::wstring global_backup, user_backup;
    std::wstring findings;
    std::wstring exports;
    std::wstring log;
};

// The lines that are no comments; nothing when the file cannot be read.
[[nodiscard]] std::optional<std::vector<std::wstring>> read_lines(const std::wstring& file);

// Saves the value under the line's label and key. Returns the Windows error code.
[[nodiscard]] DWORD appendBackupLine(const InstallerFiles& files, const RegLine& recorded, const RegValue& old_value);

void appendLog(const InstallerFiles& files, std::wstring_view text);

// What the first installation met where a line acts. A second one meets its own work, so it could not tell.
enum class Finding { absent, present, has_text };

// What a rollback has to know and the backups cannot say. It holds from one rollback to the next installation.
class Findings {
public:
    explicit Findings(std::wstring file);

    void begin_installation(const std::wstring& kind);
    void end_rollback() const;
    // "VEMO" or "DIRUV", as the last installation was told.
    [[nodiscard]] const std::wstring& kind() const { return kind_; }

    // Keeps the finding unless there is an earlier one, and returns the one that holds.
    Finding note(const RegLine& recorded, Finding finding);
    [[nodiscard]] std::optional<Finding> find(const RegLine& recorded) const;

private:
    std::wstring file_;
    std::wstring kind_;
    bool rolled_back_ = false;
    std::map<std::wstring, Finding> findings_;
};

}  // namespace vemo::regseed
