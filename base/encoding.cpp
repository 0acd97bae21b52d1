#include "base/encoding.h"

#include <windows.h>

#include <cstring>

namespace vemo {

std::wstring from_code_page(unsigned code_page, std::string_view text) {
    const auto convert = [&](wchar_t* target, size_t room) {
        return MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), target,
                                   static_cast<int>(room));
    };
    if (text.empty()) return {};
    std::wstring wide(convert(nullptr, 0), L'\0');
    convert(wide.data(), wide.size());
    return wide;
}

std::string to_code_page(unsigned code_page, std::wstring_view text) {
    // A "best fit" would turn a full-width quote or backslash into the real one, behind every check for it.
    const DWORD flags = (code_page == CP_ACP ? GetACP() : code_page) == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const auto convert = [&](char* target, size_t room) {
        return WideCharToMultiByte(code_page, flags, text.data(), static_cast<int>(text.size()), target,
                                   static_cast<int>(room), nullptr, nullptr);
    };
    if (text.empty()) return {};
    std::string narrow(convert(nullptr, 0), '\0');
    convert(narrow.data(), narrow.size());
    return narrow;
}

std::wstring from_utf8(std::string_view text) { return from_code_page(CP_UTF8, text); }
std::string to_utf8(std::wstring_view text) { return to_code_page(CP_UTF8, text); }
std::wstring from_ansi(std::string_view text) { return from_code_page(CP_ACP, text); }
std::string to_ansi(std::wstring_view text) { return to_code_page(CP_ACP, text); }

std::string_view utf16_bytes(std::wstring_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

std::wstring from_utf16_bytes(std::string_view bytes) {
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}

std::wstring decode_text(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return from_utf16_bytes(bytes.substr(2));
    if (bytes.starts_with("\xEF\xBB\xBF")) return from_utf8(bytes.substr(3));
    return from_ansi(bytes);
}

}  // namespace vemo
