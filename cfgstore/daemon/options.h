// What the command line and the configuration file ask of the daemon.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cfgstore/daemon/device_files.h"

namespace vemo::cfgstore {

struct Options {
    bool skip_repairs = false;
    bool reset_defaults = false;   // the profiles are written but not read
    bool ignore_profiles = false;  // they are neither
    bool emergency = false;
    std::wstring definition_file;
    std::wstring configuration_file;
};

// Nothing when the usage was asked for, and has been written.
[[nodiscard]] std::optional<Options> parse_options(std::span<wchar_t*> arguments);

struct Configuration {
    StorePaths paths;
    int port = 0;  // the read-only port is the next one
};

// Nothing when the configuration file cannot be read; the reason is logged.
[[nodiscard]] std::optional<Configuration> read_configuration(const Options& options);

}  // namespace vemo::cfgstore
