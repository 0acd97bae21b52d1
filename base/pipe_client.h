// The client side of the product's pipes. Every open asks for identification level: whoever serves the name may
// learn who we are, but never act as us. Each step has a bound, so a server that never answers holds nobody.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/handles.h"

namespace vemo {

// Opens a pipe for overlapped use, waiting up to `wait_ms` for a free instance. None on failure, with the last error.
UniqueHandle open_pipe(const std::wstring& name, DWORD access, DWORD wait_ms);

// Writes all of `bytes` within `timeout_ms`; a write that has not ended by then is cancelled and fails with
// WAIT_TIMEOUT.
[[nodiscard]] bool write_pipe(HANDLE pipe, std::string_view bytes, DWORD timeout_ms);

// One message of at most `room` bytes within `timeout_ms`. A longer message fails with ERROR_MORE_DATA.
std::optional<std::string> read_pipe(HANDLE pipe, DWORD room, DWORD timeout_ms);

// Sends one message and returns the one reply, as CallNamedPipe does, but the reply too has its time-out.
std::optional<std::string> call_pipe(const std::wstring& name, std::string_view request, DWORD reply_room,
                                     DWORD wait_ms, DWORD reply_timeout_ms);

}  // namespace vemo
