// Conversions between narrow and wide text under the C library's character-type locale.
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "cfgstore/client/getsetup.h"

namespace {

constexpr size_t kNotConvertible = static_cast<size_t>(-1);

// Windows has no multibyte encoding with shift states, so a whole text needs no state from its session.
template <class To, class From> To* convert(const From* text, size_t (*converter)(To*, const From*, size_t)) {
    const size_t length = text ? converter(nullptr, text, 0) : kNotConvertible;
    if (length == kNotConvertible) return nullptr;
    auto* result = static_cast<To*>(std::calloc(length + 1, sizeof(To)));
    if (result) converter(result, text, length + 1);
    return result;
}

bool names_utf8(const char* locale) {
    const char* code_set = locale ? std::strrchr(locale, '.') : nullptr;
    return code_set && (_strnicmp(code_set, ".UTF-8", 6) == 0 || _strnicmp(code_set, ".UTF8", 5) == 0);
}

}  // namespace

const char* getsetup_set_utf8_ctype() {
    const char* locale = std::setlocale(LC_CTYPE, "");
    return names_utf8(locale) ? locale : std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

wchar_t* convert_to_wcs(const char* text) { return convert<wchar_t>(text, std::mbstowcs); }

char* convert_to_mbs(const wchar_t* text) { return convert<char>(text, std::wcstombs); }

wchar_t* getsetup_convert_to_wcs(getsetup_t* /*session*/, const char* text) { return convert_to_wcs(text); }

char* getsetup_convert_to_mbs(getsetup_t* /*session*/, const wchar_t* text) { return convert_to_mbs(text); }

int getsetup_convert_to_mbs_buffer(getsetup_t* /*session*/, const wchar_t* text, char* destination, int size) {
    if (!text || size <= 0 || std::wcstombs(nullptr, text, 0) >= static_cast<size_t>(size)) return -1;
    std::wcstombs(destination, text, size);
    return 0;
}
