// Secrets that wait on disk across a reboot, sealed for this machine so that no copy of the file reveals them.
#pragma once

#include <optional>
#include <string>

namespace vemo::update {

// Hexadecimal text; nothing when the system cannot seal.
std::optional<std::string> seal(const std::string& secret);
std::optional<std::string> unseal(const std::string& sealed);

}  // namespace vemo::update
