// xferfile: copies one file between a URL and a local path, in either direction. 0 done or nothing to do, 1 failed.
#include <clocale>
#include <cstdio>
#include <new>

#include "base/encoding.h"
#include "hostutil/logging.h"
#include "update/transfer/check.h"
#include "update/transfer/options.h"
#include "update/transfer/transfer.h"

namespace vemo::xferfile {
namespace {

int usage() {
    std::fputs("\n", stderr);
    std::fputs(kUsage, stdout);
    return 1;
}

int refuse(const char* message) {
    std::fputs(message, stderr);
    return usage();
}

// Standard error and the log, unless quiet. Never holds the password: no step puts it into a message.
void print_error(const Options& options, const char* context) {
    if (options.quiet) return;
    std::string line;
    if (context && !options.error_message.empty()) {
        line = "Error: " + std::string(context) + ": " + options.error_message + ".\n";
    } else if (context || !options.error_message.empty()) {
        line = "Error: " + std::string(context ? context : options.error_message.c_str()) + ".\n";
    } else {
        line = "Error.\n";
    }
    std::fputs(line.c_str(), stderr);
    xplogErrA("%s", line.substr(0, line.size() - 1).c_str());
}

void use_utf8_locale() {
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8")) std::setlocale(LC_CTYPE, "");
}

int xferfile_main(const std::vector<std::string>& arguments) try {
    use_utf8_locale();
    Options options;
    if (parse_options(arguments, options) == Parsed::usage) return usage();
    if (options.source.empty()) return refuse("Error: empty source.\n");
    if (options.target.empty()) return refuse("Error: empty target.\n");
    if (options.target_type == -1) return refuse("Error: unknown target type.\n");

    const int check = check_transfer(options);
    if (check == -1) {
        print_error(options, "Cannot check source/target");
        return 1;
    }
    if (check == 0) return 0;
    if (run_transfer(options) != 0) {
        print_error(options, "File transfer failed");
        return 1;
    }
    return 0;
} catch (const std::bad_alloc&) {
    std::fputs("Error: Not enough memory.\n", stderr);
    return 1;
}

}  // namespace
}  // namespace vemo::xferfile

int wmain(int argc, wchar_t* argv[]) {
    xplogProcessName = "xferfile";
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(vemo::to_utf8(argv[i]));
    return vemo::xferfile::xferfile_main(arguments);
}
