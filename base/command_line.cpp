#include "base/command_line.h"

namespace vemo {

std::wstring quote_argument(std::wstring_view text, Quotes quotes) {
    if (quotes == Quotes::when_needed && !text.empty() && text.find_first_of(L" \t\r\n\v\"") == text.npos)
        return std::wstring(text);

    // Backslashes are special only in front of a quote, the closing one included.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'"') quoted.append(backslashes + 1, L'\\');
        backslashes = c == L'\\' ? backslashes + 1 : 0;
        quoted += c;
    }
    quoted.append(backslashes, L'\\');
    return quoted + L'"';
}

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments) {
    std::wstring line = quote_argument(program);
    for (const std::wstring& argument : arguments) line += L' ' + quote_argument(argument);
    return line;
}

}  // namespace vemo
