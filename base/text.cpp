#include "base/text.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace vemo {
namespace {

template <class Char> using View = std::basic_string_view<Char>;
template <class Char> using Text = std::basic_string<Char>;

constexpr auto lower = []<class Char>(Char c) { return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + 32) : c; };
constexpr auto upper = []<class Char>(Char c) { return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 32) : c; };

template <class Char> bool same(View<Char> a, View<Char> b) { return std::ranges::equal(a, b, {}, lower, lower); }

template <class Char> bool same_end(View<Char> text, View<Char> suffix) {
    return text.size() >= suffix.size() && same(text.substr(text.size() - suffix.size()), suffix);
}

template <class Char> Text<Char> mapped(View<Char> text, auto map) {
    Text<Char> result(text);
    std::ranges::transform(result, result.begin(), map);
    return result;
}

template <class Char> View<Char> trimmed(View<Char> text, View<Char> blanks) {
    const size_t first = text.find_first_not_of(blanks);
    if (first == text.npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

template <class Char> std::vector<Text<Char>> fields_of(View<Char> text, Char separator) {
    std::vector<Text<Char>> fields;
    for (size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1))
        fields.emplace_back(text.substr(0, end));
    fields.emplace_back(text);
    return fields;
}

template <class Char> std::vector<Text<Char>> lines_of(View<Char> text) {
    auto lines = fields_of(text, Char('\n'));
    if (lines.back().empty()) lines.pop_back();
    for (auto& line : lines)
        if (line.ends_with(Char('\r'))) line.pop_back();
    return lines;
}

template <class Char> Text<Char> joined(const std::vector<Text<Char>>& fields, View<Char> separator) {
    Text<Char> result;
    for (const auto& field : fields) {
        if (&field != fields.data()) result += separator;
        result += field;
    }
    return result;
}

template <class Char> Text<Char> replaced(View<Char> text, View<Char> from, View<Char> to) {
    Text<Char> result;
    for (size_t at; !from.empty() && (at = text.find(from)) != text.npos; text.remove_prefix(at + from.size()))
        result.append(text.substr(0, at)).append(to);
    result += text;
    return result;
}

// `print` returns the length that the text needs when it is given no buffer.
template <class Char> Text<Char> printed(auto print, const Char* pattern, va_list arguments) {
    va_list measured;
    va_copy(measured, arguments);
    const int length = print(nullptr, 0, pattern, measured);
    va_end(measured);
    if (length <= 0) return {};
    Text<Char> text(static_cast<size_t>(length), Char());
    print(text.data(), text.size() + 1, pattern, arguments);
    return text;
}

}  // namespace

using std::string, std::string_view, std::wstring, std::wstring_view;

bool equals_nocase(string_view a, string_view b) { return same(a, b); }
bool equals_nocase(wstring_view a, wstring_view b) { return same(a, b); }
bool starts_with_nocase(string_view text, string_view prefix) { return same(text.substr(0, prefix.size()), prefix); }
bool starts_with_nocase(wstring_view text, wstring_view prefix) { return same(text.substr(0, prefix.size()), prefix); }
bool ends_with_nocase(string_view text, string_view suffix) { return same_end(text, suffix); }
bool ends_with_nocase(wstring_view text, wstring_view suffix) { return same_end(text, suffix); }
bool contains(string_view text, string_view part) { return text.find(part) != text.npos; }
bool contains(wstring_view text, wstring_view part) { return text.find(part) != text.npos; }
bool contains_nocase(string_view text, string_view part) { return contains(to_lower(text), to_lower(part)); }
bool contains_nocase(wstring_view text, wstring_view part) { return contains(to_lower(text), to_lower(part)); }

wstring_view extractTagValue(wstring_view line, wstring_view tag) {
    const wstring name(tag);
    const wstring opening = L"<" + name + L">";
    // Lower case keeps the length of every character, so the positions hold in the line itself.
    const size_t found = to_lower(line).find(to_lower(opening));
    if (found == wstring_view::npos) return {};
    const size_t start = found + opening.size();
    const size_t end = line.find(L"</" + name + L">", start);
    return line.substr(start, end == wstring_view::npos ? wstring_view::npos : end - start);
}

string to_lower(string_view text) { return mapped(text, lower); }
wstring to_lower(wstring_view text) { return mapped(text, lower); }
string to_upper(string_view text) { return mapped(text, upper); }
wstring to_upper(wstring_view text) { return mapped(text, upper); }

string_view trim(string_view text, string_view blanks) { return trimmed(text, blanks); }
wstring_view trim(wstring_view text, wstring_view blanks) { return trimmed(text, blanks); }

std::vector<string> split(string_view text, char separator) { return fields_of(text, separator); }
std::vector<wstring> split(wstring_view text, wchar_t separator) { return fields_of(text, separator); }
std::vector<string> split_lines(string_view text) { return lines_of(text); }
std::vector<wstring> split_lines(wstring_view text) { return lines_of(text); }

string join(const std::vector<string>& fields, string_view separator) { return joined(fields, separator); }
wstring join(const std::vector<wstring>& fields, wstring_view separator) { return joined(fields, separator); }

string replace_all(string_view text, string_view from, string_view to) { return replaced(text, from, to); }
wstring replace_all(wstring_view text, wstring_view from, wstring_view to) { return replaced(text, from, to); }

string to_hex(string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    string digits;
    for (const unsigned char byte : bytes) digits += {kDigits[byte >> 4], kDigits[byte & 15]};
    return digits;
}

std::optional<string> from_hex(string_view digits) {
    if (digits.size() % 2 != 0) return std::nullopt;
    string bytes;
    for (size_t at = 0; at < digits.size(); at += 2) {
        const auto byte = parse_number<unsigned char>(digits.substr(at, 2), 16);
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

string vformat(const char* pattern, va_list arguments) { return printed(std::vsnprintf, pattern, arguments); }

string format(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    string text = vformat(pattern, arguments);
    va_end(arguments);
    return text;
}

#ifdef _WIN32
wstring vformat(const wchar_t* pattern, va_list arguments) { return printed(_vsnwprintf, pattern, arguments); }

wstring format(const wchar_t* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    wstring text = vformat(pattern, arguments);
    va_end(arguments);
    return text;
}
#endif

}  // namespace vemo
