// Where the static build reports failures. The client lies below the logging library, so a program lends it a sink.
#pragma once

#include <string>

namespace vemo::cfg {

using ErrorLog = void (*)(const std::string& message);

// Set once, before other threads start. Without it nothing is logged.
inline ErrorLog error_log = nullptr;

inline void log_error(const std::string& message) {
    if (error_log) error_log(message);
}

}  // namespace vemo::cfg
