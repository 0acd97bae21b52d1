#include "devservices/devctl/reporter.h"

#include <cstdio>

#include "hostutil/logging.h"

namespace devservices {
namespace {

// The caller must see a message also when a restart ends the run right after it.
void print(std::string_view text) {
    std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
}

}  // namespace

void Reporter::note(std::string_view printed, std::string_view logged) const { say(false, printed, logged); }

void Reporter::fail(std::string_view printed, std::string_view logged) const { say(true, printed, logged); }

void Reporter::always(std::string_view text) const {
    const std::string line(text);
    if (!silent_) print(line);
    xplogErrA("%s", line.c_str());
}

void Reporter::say(bool error, std::string_view printed, std::string_view logged) const {
    if (!silent_) print(printed);
    if (!log_) return;
    const std::string line(logged.empty() ? printed : logged);
    error ? xplogErrA("%s", line.c_str()) : xplogDbgA("%s", line.c_str());
}

}  // namespace devservices
