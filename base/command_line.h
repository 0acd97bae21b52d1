// Builds command lines that the C run time of the child takes apart into exactly the given arguments.
// These rules are not those of cmd.exe: never pass outside text through the shell. Needs no Windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo {

enum class Quotes { when_needed, always };

// `text` as one argument, whatever blanks, quotes and backslashes it holds.
std::wstring quote_argument(std::wstring_view text, Quotes quotes = Quotes::when_needed);

// The program and its arguments, each quoted when it needs to be.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments = {});

}  // namespace vemo
