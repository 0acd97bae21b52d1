// as_user PROGRAM [ARGUMENT...]: runs the program without the rights of an administrator, which every Wine account has,
// and passes on its output.
#include <windows.h>

#include "base/command_line.h"
#include "base/process.h"

using namespace vemo;

int wmain(int argc, wchar_t** argv) {
    constexpr int kFailed = 99;
    UniqueHandle own, limited;
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, own.put())) return kFailed;
    alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE];
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &(size = sizeof administrators));
    SID_AND_ATTRIBUTES disabled{administrators, 0};
    if (!CreateRestrictedToken(own.get(), 0, 1, &disabled, 0, nullptr, 0, nullptr, limited.put())) return kFailed;

    const std::wstring command = command_line(argv[1], {argv + 2, argv + argc});
    const std::optional<Process> child = Process::start(command, {.user_token = limited.get(), .capture_output = true});
    if (!child) return kFailed;
    // Passed on as bytes, whatever their encoding.
    const std::string output = child->read_output();
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output.data(), static_cast<DWORD>(output.size()), &written, nullptr);
    return static_cast<int>(child->wait().value_or(kFailed));
}
