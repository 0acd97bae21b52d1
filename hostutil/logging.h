// Logging to the event log, the shared log file and the debug pipe, as the values `loglevel` and `VemoDebug` of
// HKLM\SYSTEM\VEMO say at that moment. No failure reaches the caller, and the last error is kept.
#pragma once

#include <cstdarg>
#include <cstddef>

extern "C" {

enum xplog_level { XPLOG_DEBUG, XPLOG_INFO, XPLOG_ERROR, XPLOG_WARNING };

// "%s" takes wide text and "%S" narrow text. The message is cut to 999 characters. These return 1.
int xplogDbg(const wchar_t* log_name, const wchar_t* format, ...);
int xplogInf(const wchar_t* log_name, const wchar_t* format, ...);
int xplogErr(const wchar_t* log_name, const wchar_t* format, ...);
int xplogWarn(const wchar_t* log_name, const wchar_t* format, ...);

// Routes a finished message. Returns 1.
int xplogMsgWithLogName(const wchar_t* log_name, const wchar_t* message, int level);

// Formats into `count` characters, the last of which is always zero. Negative when the text was cut.
int xplog_string(wchar_t* destination, size_t count, const wchar_t* format, va_list arguments);

// The three destinations. 0 when written, else -1.
int logToEventLog(const wchar_t* log_name, const wchar_t* message, int level);
int logToLogFile(const wchar_t* log_name, const wchar_t* message, int level);
int sendDataToLogonDebugPipe(const wchar_t* text);

// Shows the last error in a message box and ends the process with it.
[[noreturn]] void ErrorExit(const wchar_t* what_failed);
// Does nothing.
void showError();

// Static build only. Set the name before the first message. "%s" and "%S" take narrow text, "%ls" wide text.
extern const char* xplogProcessName;
int xplogDbgA(const char* format, ...);
int xplogErrA(const char* format, ...);
}
