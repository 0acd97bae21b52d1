#include <cstdio>

#include "base/encoding.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/opening.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr std::string_view kByteOrderMark = "\xFF\xFE";

struct Mode {
    DWORD access;
    DWORD sharing;
    DWORD disposition;
};

// By XP_FILE_ value.
constexpr Mode kModes[] = {
    {GENERIC_READ | GENERIC_WRITE, kShareEverything, CREATE_ALWAYS},
    {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING},
    {GENERIC_READ | GENERIC_WRITE, kShareEverything, OPEN_ALWAYS},
};

enum class Content { bytes, utf16 };

HANDLE fail(const char* action) {
    const KeepLastError keep;
    if (!kBuild.is_static) std::printf("Could not %s (error %lu)\n", action, GetLastError());
    return INVALID_HANDLE_VALUE;
}

UniqueHandle open_in_mode(const wchar_t* path, int mode, Content content) {
    const bool patient = mode == XP_FILE_CREATE || (kBuild.is_static && content == Content::utf16);
    return open_held_file(patient, [&] {
        const Mode& how = kModes[mode];
        const HANDLE file =
            CreateFileW(path, how.access, how.sharing, nullptr, how.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && mode == XP_FILE_CREATE && content == Content::bytes)
            log_debug(L"Create file dwErr: %d", GetLastError());
        return file;
    });
}

HANDLE open_positioned(const wchar_t* path, int mode, Content content) {
    if (!path || mode < 0 || mode >= std::ssize(kModes)) return INVALID_HANDLE_VALUE;
    const bool reads = mode == XP_FILE_READ;
    UniqueHandle file = open_in_mode(path, mode, content);
    if (!file && reads && last_error_is_absence()) return INVALID_HANDLE_VALUE;
    if (!file) return fail(mode == XP_FILE_CREATE ? "create file" : "open file");

    const bool has_mark = content == Content::utf16;
    LARGE_INTEGER position{.QuadPart = reads && has_mark ? std::ssize(kByteOrderMark) : 0};
    if (!SetFilePointerEx(file.get(), position, &position, reads ? FILE_BEGIN : FILE_END))
        return fail("set filepointer");
    if (has_mark && position.QuadPart == 0 && !write_all(file.get(), kByteOrderMark)) return fail("create file");
    return file.release();
}

// Character by character, because the caller goes on reading from the handle behind the line.
template <class Char> int read_line(HANDLE file, Char* line) {
    if (!line) return 0;
    size_t length = 0;
    bool has_line = false;
    Char next;
    for (DWORD read = 0; ReadFile(file, &next, sizeof next, &read, nullptr) && read == sizeof next;) {
        has_line = true;
        if (next == '\n') break;
        if (length < XP_LINE_SIZE - 1) line[length++] = next;
    }
    if (!has_line) line[length++] = ' ';
    line[length] = 0;
    return has_line;
}

}  // namespace

HANDLE xpCreateFile(const wchar_t* path, int mode) { return open_positioned(path, mode, Content::bytes); }
HANDLE xpCreateUTF16File(const wchar_t* path, int mode) { return open_positioned(path, mode, Content::utf16); }

int xpReadLine(HANDLE file, char line[XP_LINE_SIZE]) { return read_line(file, line); }
int xpReadUTF16Line(HANDLE file, wchar_t line[XP_LINE_SIZE]) { return read_line(file, line); }

int xpWriteLine(HANDLE file, const char* text) { return text && write_all(file, text); }
int xpWriteUTF16Line(HANDLE file, const wchar_t* text) { return text && write_all(file, utf16_bytes(text)); }

int xpReadFile(const wchar_t* path, void* buffer, DWORD size) {
    const UniqueHandle file(xpCreateFile(path, XP_FILE_READ));
    DWORD read = 0;
    if (file && buffer && ReadFile(file.get(), buffer, size, &read, nullptr)) return 1;
    log_error(file ? L"Could not read %s" : L"Could not open %s", path);
    return 0;
}
