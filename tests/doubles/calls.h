// For doubles that are no programs: their calls join those of the recorder, in order.
#pragma once

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"

namespace vemo {

inline void record_call(const std::string& name, const std::vector<std::wstring>& arguments = {}) {
    std::string call = name + "\t\t";
    for (const std::wstring& argument : arguments) call += '\t' + to_hex(to_utf8(argument));
    if (!append_file(L"C:\\test\\calls.txt", call + '\n')) std::abort();
}

// What a test has written to C:\test\scripts for the double.
inline std::optional<std::string> script(const std::wstring& name) { return read_file(L"C:\\test\\scripts\\" + name); }

inline DWORD scripted_error(const std::wstring& name) {
    return parse_number<DWORD>(script(name).value_or("0")).value();
}

}  // namespace vemo
