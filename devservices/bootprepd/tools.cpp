#include "devservices/bootprepd/tools.h"

#include "base/command_line.h"
#include "base/files.h"
#include "base/process.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/stopping.h"

namespace bootprep {
namespace {

bool g_boot_run = false;

}  // namespace

std::wstring tool_command(const wchar_t* key, const std::vector<std::wstring>& arguments) {
    return vemo::command_line(vemo::path_of(key), arguments);
}

std::wstring windows_command(const wchar_t* program, const std::vector<std::wstring>& arguments) {
    return vemo::command_line(vemo::system_file(program), arguments);
}

std::optional<DWORD> run_command(const std::wstring& command) { return run_secret_command(command, command); }

std::optional<DWORD> run_secret_command(const std::wstring& command, const std::wstring& shown) {
    const std::optional<DWORD> exit_code = vemo::run_process(command);
    if (!exit_code) kLog.error(L"Could not start %s (code %lu)", shown, GetLastError());
    return exit_code;
}

std::optional<DWORD> run_tool(const wchar_t* key, const std::vector<std::wstring>& arguments) {
    return run_command(tool_command(key, arguments));
}

void start_tool(const wchar_t* key, const std::vector<std::wstring>& arguments) {
    const std::wstring command = tool_command(key, arguments);
    if (!vemo::Process::start(command)) kLog.error(L"Could not start %s (code %lu)", command, GetLastError());
}

bool run_until_success(const std::wstring& command, int runs, DWORD pause_ms,
                       void (*complain)(const std::wstring& command, int run, int exit_code)) {
    for (int run = 0; run < runs; ++run) {
        const std::optional<DWORD> exit_code = run_command(command);
        if (exit_code == 0u) return true;
        complain(command, run, exit_code ? static_cast<int>(*exit_code) : -1);
        if (run + 1 < runs) pause(pause_ms);
    }
    return false;
}

void set_boot_run(bool running) { g_boot_run = running; }

void run_hostcfg(const std::wstring& tail) {
    std::vector<std::wstring> arguments;
    if (g_boot_run) arguments = {L"-a", L"boot"};
    std::wstring command = tool_command(L"hostcfg_exe", arguments);
    if (!tail.empty()) command += L" " + tail;
    run_command(command);
}

}  // namespace bootprep
