#include "hostutil/logging.h"

#include <cwchar>

#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

// The pattern for the wide formatter, with every conversion of plain text marked as narrow.
std::wstring wide_pattern(const char* narrow) {
    std::wstring pattern = from_ansi(narrow);
    for (size_t at = pattern.find(L'%'); at != pattern.npos; at = pattern.find(L'%', at + 1)) {
        at = pattern.find_first_not_of(L"-+ #.*0123456789", at + 1);
        if (at == pattern.npos) break;
        if (pattern[at] == L's' || pattern[at] == L'c') pattern.insert(at, 1, L'h');
        // The run time of Windows 7 has its own letter for size_t.
        if (pattern[at] == L'z') pattern[at] = L'I';
    }
    return pattern;
}

void log_narrow(int level, const char* pattern, va_list arguments) {
    const KeepLastError keep;
    if (!pattern) return;
    guarded([&] {
        wchar_t message[1000] = L"";
        xplog_string(message, std::size(message), wide_pattern(pattern).c_str(), arguments);
        xplogMsgWithLogName(Widened(xplogProcessName), message, level);
    });
}

}  // namespace

int xplogDbgA(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    log_narrow(XPLOG_DEBUG, format, arguments);
    va_end(arguments);
    return 1;
}

int xplogErrA(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    log_narrow(XPLOG_ERROR, format, arguments);
    va_end(arguments);
    return 1;
}
