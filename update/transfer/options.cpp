#include "update/transfer/options.h"

#include <getopt.h>

#include "base/text.h"

namespace vemo::xferfile {
namespace {

struct TargetType {
    std::string_view name;
    int value;
};
constexpr TargetType kTargetTypes[] = {{"NONE", 0}, {"CERT", 2}, {"SCRIPT", 3}};

constexpr option kLongOptions[] = {
    {"source", required_argument, nullptr, 's'},
    {"target", required_argument, nullptr, 't'},
    {"username", required_argument, nullptr, 'u'},
    {"password", required_argument, nullptr, 'p'},
    {"check-sum", required_argument, nullptr, 'c'},
    {"type", required_argument, nullptr, 'T'},
    {"mode", required_argument, nullptr, 'm'},
    {"owner", required_argument, nullptr, 'o'},
    {"fileid", required_argument, nullptr, 'i'},
    {"force", no_argument, nullptr, 'f'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The first line, without its line end; a secret is never cut.
std::string read_line(std::FILE* input) {
    std::string line;
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input)) line += static_cast<char>(c);
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

void keep_unless_empty(std::string& field, const char* value) {
    if (*value) field = value;
}

}  // namespace

const char kUsage[] =
    "Usage: xferfile OPTIONS\n    OPTIONS:\n    -s,--source PATH or URL (mandatory)\n"
    "    -t,--target PATH or URL (mandatory)\n    -u,--username USERNAME\n    -p,--password PASSWORD\n"
    "    -c,--check-sum MD5_SUM\n    -T,--type TYPE (default: NONE)\n    -m,--mode FILEMODE (default: rw-r--r--)\n"
    "    -o,--owner OWNER (default: user)\n    -i,--fileid FILEID (submit file status to KRT)\n    -f,--force\n"
    "    -q,--quiet\n    -h,--help\n    Supported protocols:\n    HTTP, HTTPS, FTP, FTPS, SFTP, FILE\n"
    "    Supported target types:\n    NONE, CERT, SCRIPT\n    Notes:\n"
    "    * The tool overwrites an existing local target only if the specified check sum is differ or if the force "
    "flag is set.";

int lookup_target_type(std::string_view name) {
    for (const TargetType& type : kTargetTypes) {
        if (equals_nocase(type.name, name)) return type.value;
    }
    return -1;
}

Parsed parse_options(const std::vector<std::string>& arguments, Options& options, std::FILE* input) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> pointers;
    for (std::string& argument : copies) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    optind = 0;  // reads the arguments afresh
    const int count = static_cast<int>(copies.size());
    for (;;) {
        const int letter = getopt_long(count, pointers.data(), "s:t:u:p:c:T:m:o:i:fqh?", kLongOptions, nullptr);
        switch (letter) {
            case -1:
                return Parsed::run;
            case 's':
                keep_unless_empty(options.source, optarg);
                break;
            case 't':
                keep_unless_empty(options.target, optarg);
                break;
            case 'u':
                keep_unless_empty(options.user, optarg);
                break;
            case 'p':
                if (std::string_view(optarg) == "-") {
                    options.password = read_line(input);
                } else {
                    keep_unless_empty(options.password, optarg);
                }
                break;
            case 'c':
                keep_unless_empty(options.check_sum, optarg);
                break;
            case 'T':
                options.target_type = lookup_target_type(optarg);
                break;
            case 'm':
                options.mode = optarg;
                break;
            case 'o':
                options.owner = equals_nocase(optarg, "root") || equals_nocase(optarg, "admin") ? "admin" : "user";
                break;
            case 'i':
                options.file_id = optarg;
                break;
            case 'f':
                options.force = true;
                break;
            case 'q':
                options.quiet = true;
                break;
            default:
                return Parsed::usage;
        }
    }
}

}  // namespace vemo::xferfile
