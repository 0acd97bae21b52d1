// Owner and access rights of a downloaded file, through the device's ACL tool.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "update/transfer/options.h"

namespace vemo::xferfile {

// Runs one command line and gives its exit code; nothing when it did not start.
using Runner = std::function<std::optional<unsigned long>(const std::wstring& command_line)>;

// The right that a triple such as "r-x" grants; empty for one that grants none.
std::wstring_view right_of(std::string_view triple);

// The system account becomes owner, every inherited and explicit entry goes, the owner's group and Everyone get what
// the mode says, the system account full rights, and the group the ownership. The last command's exit code; -1 when
// a command does not start.
int set_target_rights(const Options& options, const Runner& run);

// The entry for the trustee, then full rights for the system account; the exit code of the latter.
int apply_rights(std::string_view triple, const std::wstring& path, const wchar_t* trustee, const Runner& run);

// Runs the commands and waits for them.
std::optional<unsigned long> run_and_wait(const std::wstring& command_line);

}  // namespace vemo::xferfile
