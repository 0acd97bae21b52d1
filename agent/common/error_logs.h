// The tree reader and the socket helpers log through the program that lends them a sink; each agent program lends
// them its own log, before its first thread starts.
#pragma once

#include <string>

#include "cfgstore/client/error_log.h"
#include "cfgstore/tree/error_log.h"
#include "hostutil/logging.h"

namespace vemo::agent {

inline void log_library_errors() {
    cfgstore::set_error_log([](const char* message) { xplogErrA("%s", message); });
    cfg::error_log = [](const std::string& message) { xplogErrA("%s", message.c_str()); };
}

}  // namespace vemo::agent
