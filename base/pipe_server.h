// The server side of every control pipe: local clients only, one message from each, one client at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"

namespace vemo {

struct PipeServer {
    std::wstring name;  // with its "\\.\pipe\"
    DWORD buffer_size = 1024;
    bool cuts_long_messages = false;          // serve the start of a message that is longer than the buffer
    const wchar_t* access = nullptr;          // an SDDL text such as kAdministratorsOnly; null for the default
    SECURITY_ATTRIBUTES* security = nullptr;  // made by the caller, in place of `access`

    // Gets the message as it came and returns the reply, if there is one.
    std::function<std::optional<std::string>(std::string_view request)> on_request;

    // Told of a client that was dropped: ERROR_MORE_DATA for a message longer than the buffer, WAIT_TIMEOUT for
    // silence.
    std::function<void(DWORD error)> on_refusal;

    // Serves until `stop_event` is set and returns 0, or returns the error that keeps the pipe from working.
    DWORD serve(HANDLE stop_event) const;
};

// A decimal code and its arguments, each ended by a tab.
struct ControlRequest {
    int code;
    std::vector<std::string> arguments;
};

// Reads up to the first zero byte. The last tab may be missing. Nothing when there is no decimal code.
std::optional<ControlRequest> parse_control_request(std::string_view message);

}  // namespace vemo
