// The subcommands of fleet_cli, each a handler over the words after the subcommand's own.
#pragma once

#include <string_view>

namespace vemo::cli {

struct invocation {
    int argc;     // from the subcommand word on
    char** argv;  // argv[0] is the subcommand word
    int port;     // the agent's local command port
    const char* program;
};

void print_usage();
// The subcommand's result; nothing for an unknown word.
[[nodiscard]] const struct subcommand* find_subcommand(std::string_view word);

struct subcommand {
    std::string_view word;
    int (*handler)(const invocation&);
};

}  // namespace vemo::cli
