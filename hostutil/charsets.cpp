#include "hostutil/charsets.h"

#include <cstring>

#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kWorkSize = 3072;

struct Failure {
    DWORD error;
    const wchar_t* to_wide;
    const wchar_t* in_place;
};

constexpr Failure kFailures[] = {
    {ERROR_INVALID_PARAMETER, L"Error: invalid parameters for widechar conversion",
     L"Error: invalid parameters for ansi conversion"},
    {ERROR_INSUFFICIENT_BUFFER, L"Error: insufficient buffer (ansi to widechar conversion)",
     L"Error: insufficient buffer (ansi conversion)"},
    {ERROR_INVALID_FLAGS, L"Error: invalid flags for widechar conversion", L"Error: invalid flags for ansi conversion"},
    {ERROR_NO_UNICODE_TRANSLATION, L"Error: no unicode translation for widechar conversion",
     L"Error: no unicode translation for ansi conversion"},
};

int logged(int written, const wchar_t* Failure::*message) {
    for (const Failure& failure : kFailures)
        if (written == 0 && failure.error == GetLastError()) log_error(failure.*message);
    return written;
}

int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

template <class Char> int deliver(const void* text, Char* output, int size, auto convert) {
    if (!text || !output || size <= 0) return fail(ERROR_INVALID_PARAMETER);
    return guarded(0, [&] {
        const std::basic_string<Char> converted = convert();
        copy_cut(converted, output, size);
        return std::ssize(converted) < size ? static_cast<int>(converted.size() + 1) : fail(ERROR_INSUFFICIENT_BUFFER);
    });
}

int widen(UINT code_page, const char* text, wchar_t* output, int size) {
    return deliver(text, output, size, [&] { return from_code_page(code_page, text); });
}

int narrow(UINT code_page, const wchar_t* text, char* output, int size) {
    return deliver(text, output, size, [&] { return to_code_page(code_page, text); });
}

int convert_in_place(UINT from, UINT to, char* text, int size) {
    wchar_t wide[kWorkSize];
    char converted[kWorkSize * 3];
    if (!widen(from, text, wide, kWorkSize)) return 0;
    const int written = narrow(to, wide, converted, std::min<int>(size, sizeof converted));
    std::memcpy(text, converted, written);
    return written;
}

}  // namespace

int utf8ToWideChar(const char* text, wchar_t* output, int size) { return widen(CP_UTF8, text, output, size); }
int wideCharToUtf8(const wchar_t* text, char* output, int size) { return narrow(CP_UTF8, text, output, size); }
int wideCharToAnsi(const wchar_t* text, char* output, int size) { return narrow(CP_ACP, text, output, size); }
int ansiToWideCharRaw(const char* text, wchar_t* output, int size) { return widen(CP_ACP, text, output, size); }

int ansiToWideChar(const char* text, wchar_t* output, int size) {
    return logged(ansiToWideCharRaw(text, output, size), &Failure::to_wide);
}

int utf8ToAnsi(char* text, int size) {
    return logged(convert_in_place(CP_UTF8, CP_ACP, text, size), &Failure::in_place);
}
int ansiToUtf8(char* text, int size) {
    return logged(convert_in_place(CP_ACP, CP_UTF8, text, size), &Failure::in_place);
}
