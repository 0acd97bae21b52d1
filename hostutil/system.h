// The machine as a whole: privileges, restart and shutdown, and its size.
#pragma once

#include <windows.h>

extern "C" {

// Enables a privilege of the process. 0; or -1, -2 or -3 when the token, the name or the change fails.
int winsys_set_privilege(const char* name);

// Tells the programs, gives them 3 s, flushes and stops the system. 0 or -1.
int winsys_shutdown(DWORD delay_ms, int restart);
// Asks Windows to end the session, with the flags of ExitWindowsEx. 0 or the Windows error.
int winsys_exit_windows(UINT flags);
// Flush and stop the system at once, telling nobody.
void winsys_hard_shutdown();
void winsys_hard_reboot();

// Empty when it cannot be read. The next call overwrites the text.
const wchar_t* xpGetHostname();
// In bytes. The disk is the first one; 0 when it cannot be read.
ULONGLONG xpGetDiskSize();
DWORD xpGetMemorySize();

enum { XP_CPU_OTHER = -1, XP_CPU_INTEL, XP_CPU_AMD, XP_CPU_VIA };
int xpGetCPUType();

// 0 after the wait; 1 after a failure, which is logged.
int xpwait(int seconds);

// 0 or a negative zlib code. An unreadable source leaves the destination alone.
int gzipfile(const wchar_t* source, const wchar_t* destination);

// Static build only: tells the programs, asks Windows to restart, and after 10 s forces it. 0 or -1.
int winsys_reboot(DWORD delay_ms);
}
