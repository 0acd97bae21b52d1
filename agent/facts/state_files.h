// The agent's small files beside the store: the uptime file, the terminal key and the job files. Workers write
// them side by side without a lock; the last writer wins.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/handles.h"

namespace vemo {

// The uptime file with the usage time carried on to now. 0, also when the file cannot be written.
int write_uptime_file();
// A number of the uptime file; 0 when it is missing.
[[nodiscard]] std::uint64_t read_uptime_value(std::string_view tag);
// Leading blanks, a sign and the decimal digits up to the first other character.
[[nodiscard]] std::int64_t parse_int64(std::string_view text);

// The usage after a write at `now`, from the usage and tick count of the last write.
[[nodiscard]] std::uint64_t carried_usage(std::uint64_t usage, std::uint64_t last_tick, std::uint32_t now);
[[nodiscard]] std::string uptime_file_text(std::string_view lastboot, std::uint32_t now, std::uint64_t usage);

// A new key of 32 lower-case hexadecimal characters, which SYSTEM and Administrators alone may read. 0, or -1.
int create_terminal_key(const std::wstring& path);
// The key, made first when the file holds none; at most `size` - 1 bytes. 0, or -1 with an empty key.
int read_terminal_key(std::string& key, size_t size, const std::wstring& path);

// Records the server's job id under the command's name. 0, or -1 also for a name that is no plain file name.
int write_job_file(std::string_view command, std::string_view job_id);
int write_shutdown_marker();
[[nodiscard]] bool is_plain_file_name(std::string_view name);

// Starts a thread of the run time; 0 with a handle to wait on, or -1.
int launch_thread(UniqueHandle& handle, unsigned(__stdcall* function)(void*), void* argument);

}  // namespace vemo
