// What a run of devctl is asked to do, from its command line. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devservices {

enum class Command { install, update, status, enable, disable, restart, remove, presence, location, rescan, other };

struct RunState {
    Command command = Command::other;
    std::optional<std::wstring> inf_path;
    std::optional<std::wstring> target;  // a hardware id, or "@" and a device instance id
    std::optional<std::wstring> tag_name;
    bool silent = false;      // print nothing
    bool log = false;         // log every message as well
    bool autoreboot = false;  // restart Windows when an operation needs it
};

// From the arguments behind the program's name, of which there is at least one.
RunState parse_arguments(const std::vector<std::wstring>& arguments);

}  // namespace devservices
