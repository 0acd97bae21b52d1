// Text helpers for narrow and wide strings. Letter case is that of ASCII. Needs no Windows.
#pragma once

#include <charconv>
#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

bool equals_nocase(std::string_view a, std::string_view b);
bool equals_nocase(std::wstring_view a, std::wstring_view b);
bool starts_with_nocase(std::string_view text, std::string_view prefix);
bool starts_with_nocase(std::wstring_view text, std::wstring_view prefix);
bool ends_with_nocase(std::string_view text, std::string_view suffix);
bool ends_with_nocase(std::wstring_view text, std::wstring_view suffix);
bool contains(std::string_view text, std::string_view part);
bool contains(std::wstring_view text, std::wstring_view part);
bool contains_nocase(std::string_view text, std::string_view part);
bool contains_nocase(std::wstring_view text, std::wstring_view part);

std::string to_lower(std::string_view text);
std::wstring to_lower(std::wstring_view text);
std::string to_upper(std::string_view text);
std::wstring to_upper(std::wstring_view text);

// A view into `text`.
std::string_view trim(std::string_view text, std::string_view blanks = " \t\r\n");
std::wstring_view trim(std::wstring_view text, std::wstring_view blanks = L" \t\r\n");

// Keeps empty fields: n separators give n + 1 of them.
std::vector<std::string> split(std::string_view text, char separator);
std::vector<std::wstring> split(std::wstring_view text, wchar_t separator);

// Lines without their LF or CR LF. A final line end starts no further line.
std::vector<std::string> split_lines(std::string_view text);
std::vector<std::wstring> split_lines(std::wstring_view text);

std::string join(const std::vector<std::string>& fields, std::string_view separator);
std::wstring join(const std::vector<std::wstring>& fields, std::wstring_view separator);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
std::wstring replace_all(std::wstring_view text, std::wstring_view from, std::wstring_view to);

// Two lower-case digits for each byte, and back (either case; nothing for any other text).
std::string to_hex(std::string_view bytes);
std::optional<std::string> from_hex(std::string_view digits);

// The number that the whole of `text` spells, if it fits `Number`.
template <class Number> std::optional<Number> parse_number(std::string_view text, int base = 10) {
    Number value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

template <class Number> std::optional<Number> parse_number(std::wstring_view text, int base = 10) {
    std::string narrow;
    for (const wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return parse_number<Number>(narrow, base);
}

// The value of a tag in one line of a tag file: from behind the first opening tag of the name (found without case) to
// the closing tag after it (found with case), or to the end of the line without one; empty without the opening tag.
std::wstring_view extractTagValue(std::wstring_view line, std::wstring_view tag);

// printf into a string of whatever length it takes.
std::string vformat(const char* pattern, va_list arguments);
#if defined(_WIN32) && !defined(__clang__)
[[gnu::format(gnu_printf, 1, 2)]]
#endif
std::string
format(const char* pattern, ...);

#ifdef _WIN32
// As in the Windows run time, "%s" takes wide text and "%hs" narrow text.
std::wstring vformat(const wchar_t* pattern, va_list arguments);
std::wstring format(const wchar_t* pattern, ...);
#endif

}  // namespace vemo
