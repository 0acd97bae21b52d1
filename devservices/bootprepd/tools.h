// The outside programs of the boot service, found through the path table and run without a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace bootprep {

// The program of the path key with the arguments, each quoted when it needs to be, so that a blank, a quote or an
// "&" in a setting stays inside its one argument.
std::wstring tool_command(const wchar_t* key, const std::vector<std::wstring>& arguments = {});

// Waits for the program; its exit code, or nothing when it did not start (which is logged).
std::optional<DWORD> run_command(const std::wstring& command);
// The same for a command line that carries a secret: a failure names only `shown`.
std::optional<DWORD> run_secret_command(const std::wstring& command, const std::wstring& shown);
std::optional<DWORD> run_tool(const wchar_t* key, const std::vector<std::wstring>& arguments = {});

// Starts the program and leaves it running.
void start_tool(const wchar_t* key, const std::vector<std::wstring>& arguments = {});

// Runs the tool until it ends with 0, at most `runs` times, `pause_ms` apart. `complain` gets the run, counted from
// 0, and the exit code (-1 when it did not start) of each failed run. True when one succeeded.
bool run_until_success(const std::wstring& command, int runs, DWORD pause_ms,
                       void (*complain)(const std::wstring& command, int run, int exit_code));

// The system configuration tool. While the boot sequence runs it it gets "-a boot". The tool parses its own command
// line: `tail` follows the program and a blank as it stands.
void set_boot_run(bool running);
void run_hostcfg(const std::wstring& tail = {});

// Windows's own programs, from the system folder.
std::wstring windows_command(const wchar_t* program, const std::vector<std::wstring>& arguments);

}  // namespace bootprep
