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

using Arguments = std::array<UINT_PTR, 14>;

#if defined(__i386__)
// A stdcall function takes its arguments off the stack itself, a cdecl one leaves them, and neither minds more
// arguments than it takes: the stack pointer is kept aside over the call, whichever the function is.
UINT_PTR call(FARPROC function, const Arguments& arguments) {
    UINT_PTR result = 0;
    asm volatile(
        "mov %%esp, %%edi\n\t"
        "sub %[size], %%esp\n\t"
        "mov %%esp, %%edx\n\t"
        "mov %[count], %%ecx\n"
        "1:\n\t"
        "mov -4(%%esi,%%ecx,4), %%eax\n\t"
        "mov %%eax, -4(%%edx,%%ecx,4)\n\t"
        "loop 1b\n\t"
        "call *%%ebx\n\t"
        "mov %%edi, %%esp"
        : "=a"(result)
        : "b"(function), "S"(arguments.data()), [size] "n"(sizeof(Arguments)), [count] "n"(std::tuple_size_v<Arguments>)
        : "ecx", "edx", "edi", "memory", "cc");
    return result;
}
#else
// On x64 the caller cleans up, so a function can be given more arguments than it takes.
UINT_PTR call(FARPROC function, const Arguments& arguments) {
    return std::apply(reinterpret_cast<UINT_PTR (*)(...)>(function), arguments);
}
#endif

std::string answer(const std::vector<std::string>& fields) {
    const HMODULE library = LoadLibraryA(fields.at(0).c_str());
    const auto function = find_export<FARPROC>(library, fields.at(1).c_str());
    if (!function) return "missing";

    Arguments arguments{};
    std::deque<std::string> buffers;
    for (size_t i = 2; i < fields.size(); ++i) {
        arguments.at(i - 2) =
            fields[i].starts_with('@')
                ? reinterpret_cast<UINT_PTR>(buffers.emplace_back(from_hex(fields[i].substr(1)).value()).data())
                : static_cast<UINT_PTR>(parse_number<UINT64>(fields[i], 16).value());
    }
    SetLastError(0);
    const UINT_PTR result = call(function, arguments);
    std::string reply = format("%llx\t%lx", static_cast<UINT64>(result), GetLastError());
    for (const std::string& buffer : buffers) reply += '\t' + to_hex(buffer);
    return reply;
}

}  // namespace

int wmain() {
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) std::cout << answer(split(line, '\t')) << std::endl;
    return 0;
}
