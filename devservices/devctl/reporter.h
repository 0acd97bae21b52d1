// devctl's messages: printed unless the run is silent, and in log mode written to the log as well.
#pragma once

#include <string>
#include <string_view>

namespace devservices {

class Reporter {
public:
    Reporter(bool silent, bool log) : silent_(silent), log_(log) {}

    bool silent() const { return silent_; }
    bool logs() const { return log_; }

    // The logged text is the printed one, or a form of its own where the log has always had one.
    void note(std::string_view printed, std::string_view logged = {}) const;
    void fail(std::string_view printed, std::string_view logged = {}) const;
    // A failure that goes to the log as an error whatever the output mode, and is printed unless silent.
    void always(std::string_view text) const;

private:
    void say(bool error, std::string_view printed, std::string_view logged) const;

    bool silent_;
    bool log_;
};

}  // namespace devservices
