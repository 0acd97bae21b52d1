// Where the tree code logs its errors. It knows no platform, so the program names the destination.
#pragma once

namespace vemo::cfgstore {

using ErrorLog = void (*)(const char* message);

// Call once at start, before any thread runs. Until then messages are dropped.
void set_error_log(ErrorLog log);
void log_error(const char* message);

}  // namespace vemo::cfgstore
