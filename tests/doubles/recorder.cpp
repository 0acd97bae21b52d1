// Stands in for an outside program: notes its arguments and input, and behaves as tests/harness/recorder.py scripted.
#include <algorithm>

#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"

using namespace vemo;

namespace {

constexpr wchar_t kCalls[] = L"C:\\test\\calls.txt";

size_t calls_so_far(const std::string& name) {
    return std::ranges::count_if(split_lines(read_file(kCalls).value_or("")),
                                 [&](const std::string& call) { return call.starts_with(name + '\t'); });
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring file = to_lower(file_name_of(module_path()));
    const std::string name = to_utf8(file.substr(0, file.rfind(L'.')));
    const auto script = [&](const wchar_t* part) { return read_file(L"C:\\test\\scripts\\" + from_utf8(name) + part); };

    const auto exit_codes = split(script(L".exit").value_or("0"), ' ');
    const std::string& exit_code = exit_codes[std::min(calls_so_far(name), exit_codes.size() - 1)];

    // Only when told to: an inherited standard input may never end.
    const std::string input = script(L".input") ? read_all(GetStdHandle(STD_INPUT_HANDLE)).value_or("") : "";
    std::string call = name + '\t' + to_hex(input) + '\t' + to_hex(to_utf8(GetCommandLineW()));
    for (int i = 1; i < argc; ++i) call += '\t' + to_hex(to_utf8(argv[i]));
    if (!append_file(kCalls, call + '\n')) return 99;

    if (const auto command = script(L".run")) run_process(from_utf8(*command));
    if (const auto output = script(L".output")) (void)write_all(GetStdHandle(STD_OUTPUT_HANDLE), *output);
    while (script(L".hold")) Sleep(20);
    return static_cast<int>(parse_number<long long>(exit_code).value());
}
