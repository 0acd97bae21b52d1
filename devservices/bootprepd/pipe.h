// The service's pipe: requests from outside to apply the settings that the store has committed.
#pragma once

#include <optional>
#include <string_view>

namespace bootprep {

enum class Request { user_management = 253, settings_committed = 254, apply_everything = 255 };

// Carries out one message of a client; the pipe sends no answer.
void handle_request(std::string_view message);

// The thread's body: serves until the service stops. 1 when the pipe cannot be had.
unsigned serve_pipe();

}  // namespace bootprep
