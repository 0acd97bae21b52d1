// Which Windows and which product this is. Each test reads the registry anew and gives 1 or 0.
#pragma once

#include <windows.h>

extern "C" {

enum { OS_EMBEDDED_7, OS_WINDOWS_8, OS_WINDOWS_7, OS_WINDOWS_10 };

// In the static build OS_WINDOWS_8 is only its embedded edition.
int isOSType(int kind);
int isOsWes7();
int isOsWindows7();
int isOsWindows10();
int isOsWes7OrWindows7();
// Any of the four kinds, which leaves out Windows 8.1: the systems that have a path table.
int isOsWindows7OrAbove();

// These are 0 in a 64-bit process.
int IsWow64();
int isOsWes7X64();
int isOsWindows7X64();
int isOsWindows10X64();
extern BOOL(WINAPI* fnIsWow64Process)(HANDLE, BOOL*);

// Whether the agent product is installed.
int isOPX();
// Whether both drivers of the File-Based Write Filter are there.
int isOsWithFBWF();

// Make the shell read its settings again.
void refreshTray();
void refreshDesktop();
}
