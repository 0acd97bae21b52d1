// Running, finding and ending programs. A command line is run as it is: make it with base/command_line.h.
#pragma once

#include <windows.h>

extern "C" {

enum { XP_WAIT, XP_NO_WAIT };

// With XP_WAIT the exit code, otherwise 0; -1 when the program did not start, with the reason in the last error.
// It runs on the calling thread's desktop, without a console window.
int xp_sysexec_block(const wchar_t* command_line, int no_wait);
int xpStartProcess(const wchar_t* command_line, int no_wait, DWORD* process_id);
int executeCommandWithExpandEnvVar(const wchar_t* command_line, int no_wait);
// In the caller's environment.
int xp_sysexec_as_user(const wchar_t* command_line, int no_wait, HANDLE token);
// On a desktop such as "WinSta0\Default"; null is the caller's.
int xp_sysexec_desktop(const wchar_t* command_line, int no_wait, const wchar_t* desktop);
// A console program gets its window. `environment` is a UTF-16 block, or null for the caller's.
int xp_sysexec_desktop_user(const wchar_t* command_line, int no_wait, const wchar_t* desktop, HANDLE token,
                            void* environment);

// Waits for the program. 0 when it started, else the Windows error.
int xp_system(const wchar_t* program, const wchar_t* command_line);

// A primary token of the user at the console, which the caller closes. 0 or 1.
int xp_get_current_user_token(HANDLE* token);

// The id of the first process with that file name, in any case; 0 for none; -1 when processes cannot be listed.
int winsys_get_process_by_name(const wchar_t* name);
// The file name of the process, cut to the buffer. 1 or 0.
int get_process_name(HANDLE process, wchar_t* name, DWORD characters);
// 1 when it was ended, else 0. In the static build 0 when it was ended, else -1.
int winsys_terminate_process(DWORD process_id);
// Ends every process with exactly that file name and gives 0; with `check_only` it only gives 1 when there is one.
// -1 when processes cannot be listed.
int find_and_terminate_process(const wchar_t* name, int log_names, int check_only);

// Static build only.
int xp_sysexec_blockA(const char* command_line, int no_wait);
int winsys_get_process_by_nameA(const char* name);
int find_and_terminate_processA(const char* name, int log_names, int check_only);
}
