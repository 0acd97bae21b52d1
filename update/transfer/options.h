// What xferfile is told on its command line.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vemo::xferfile {

enum class Direction { download, upload };

struct Options {
    std::string error_message;  // the reason for the final error line
    std::string source;         // a local path or a URL
    std::string target;
    std::string user;
    std::string password;
    std::string check_sum;             // the expected MD5 digest of the target
    std::optional<std::string> mode;   // rights such as "rw-r--r--"
    std::optional<std::string> owner;  // "admin" or "user"
    int target_type = 0;
    std::string file_id;
    bool force = false;
    bool quiet = false;
    Direction direction = Direction::download;
};

enum class Parsed { run, usage };

// Reads UTF-8 arguments, the program's name first. "-p -" takes the password from the first line of `input`.
// On `usage` getopt has written its own warning for a faulty option.
Parsed parse_options(const std::vector<std::string>& arguments, Options& options, std::FILE* input = stdin);

// The value of a target type name in any case; -1 for an unknown one.
int lookup_target_type(std::string_view name);

extern const char kUsage[];

}  // namespace vemo::xferfile
