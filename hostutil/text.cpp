#include "hostutil/text.h"

#include <objbase.h>

#include <cstring>

#include "base/text.h"
#include "hostutil/internal.h"
#include "hostutil/late_imports.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr std::string_view kRandomAlphabet = "BCDEFGHIJKLMNOPQRSTUVWXY12345678";
constexpr int kGuidSize = 39;

// The run time's towupper knows only ASCII. The user's locale maps the rest, as the window library's case change
// does, without loading that library into every program that compares a name.
wchar_t upper(wchar_t letter) {
    wchar_t result = letter;
    return LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, &letter, 1, &result, 1) == 1 ? result : letter;
}

}  // namespace

int wcscasecmp(const wchar_t* a, const wchar_t* b) { return wcsncasecmp(a, b, SIZE_MAX); }

int wcsncasecmp(const wchar_t* a, const wchar_t* b, size_t count) {
    if (!a || !b) return 1;
    for (size_t i = 0; i < count && (a[i] || b[i]); ++i)
        if (a[i] != b[i] && upper(a[i]) != upper(b[i])) return 1;
    return 0;
}

int wcstringtok(const wchar_t* delimiter, const wchar_t** cursor, wchar_t* token, size_t size) {
    if (!delimiter || std::wcslen(delimiter) > 1 || !cursor || !*cursor || !token || size < sizeof *token) {
        log_error(L"wcstringtok(...): wrong parameters!");
        return 0;
    }
    std::memset(token, 0, size);
    if (**cursor == 0) return 0;
    const size_t length = std::wcscspn(*cursor, delimiter);
    copy_cut({*cursor, length}, token, size / sizeof *token);
    *cursor += length;
    if (**cursor != 0) ++*cursor;
    return 1;
}

char* replace_drive_letter(char* path, size_t size) {
    constexpr std::string_view kVariable = "%SystemDrive%";
    constexpr std::string_view kDrive = "C:";
    if (!path) return path;
    const std::string_view text(path, strnlen(path, size));
    if (!starts_with_nocase(text, kVariable)) return path;
    *std::ranges::copy(text.substr(kVariable.size()), std::ranges::copy(kDrive, path).out).out = 0;
    return path;
}

int uuid_generate(wchar_t text[kGuidSize]) {
    GUID guid;
    const HRESULT result = text ? late::CoCreateGuid(&guid) : E_POINTER;
    if (SUCCEEDED(result)) late::StringFromGUID2(guid, text, kGuidSize);
    return result;
}

int iclib_random_string_accepted(const char* text, int length, char candidate) {
    if (!text || length < 0 || kRandomAlphabet.find(candidate) == std::string_view::npos) return 0;
    return !std::memchr(text, candidate, length);
}

// The result only has to differ between devices; it is no secret.
void generateString(char* text, int length) {
    constexpr size_t kSeeds = 9;
    if (!text || length <= 0) return;
    text[0] = 0;
    wchar_t guid[kGuidSize];
    if (uuid_generate(guid) != S_OK) return;
    unsigned seeds[kSeeds];
    for (size_t k = 0; k < kSeeds; ++k)
        seeds[k] = (guid[3 * k] & 0xF) << 16 | (guid[3 * k + 1] & 0xF) << 8 | guid[3 * k + 2];

    const int count = std::min<int>(length - 1, kRandomAlphabet.size());
    for (int made = 0; made < count;) {
        const size_t turn = made % kSeeds;
        std::srand(seeds[turn]);
        const auto candidate = static_cast<char>(std::rand() % ('Z' + 1));
        if (iclib_random_string_accepted(text, made, candidate))
            text[made++] = candidate;
        else
            seeds[turn] += guid[turn];
    }
    text[count] = 0;
}
