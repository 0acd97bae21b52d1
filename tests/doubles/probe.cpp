// The tests' hand inside the device: calls any function of any DLL for tests/harness/probe.py.
//
// A request is one line: library, function, then arguments, each a hexadecimal number or "@" and the bytes of a
// buffer. The reply is the result, the last error and the buffers as the call left them. Tabs separate.
#include <array>
#include <deque>
#include <iostream>
#include <tuple>

#include "base/handles.h"
#include "base/text.h"

using namespace vemo;

namespace {

// On x64 the caller cleans up, so a function can be given more arguments than it takes.
using Arguments = std::array<UINT64, 14>;

std::string answer(const std::vector<std::string>& fields) {
    const HMODULE library = LoadLibraryA(fields.at(0).c_str());
    const auto function = find_export<UINT64 (*)(...)>(library, fields.at(1).c_str());
    if (!function) return "missing";

    Arguments arguments{};
    std::deque<std::string> buffers;
    for (size_t i = 2; i < fields.size(); ++i) {
        arguments.at(i - 2) =
            fields[i].starts_with('@')
                ? reinterpret_cast<UINT64>(buffers.emplace_back(from_hex(fields[i].substr(1)).value()).data())
                : parse_number<UINT64>(fields[i], 16).value();
    }
    SetLastError(0);
    const UINT64 result = std::apply(function, arguments);
    std::string reply = format("%llx\t%lx", result, GetLastError());
    for (const std::string& buffer : buffers) reply += '\t' + to_hex(buffer);
    return reply;
}

}  // namespace

int wmain() {
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) std::cout << answer(split(line, '\t')) << std::endl;
    return 0;
}
