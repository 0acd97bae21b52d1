// The programs that the console runs.
#pragma once

#include <string>
#include <vector>

namespace tray {

struct Program {
    const wchar_t* pathKey;
    // Where it is on systems that have no path table.
    const wchar_t* builtInPath;
};

constexpr Program kApplyTool{L"cfgapply_exe", L"C:\\VEMO\\bin\\cfgapply.exe"};
constexpr Program kSystemConfigurationTool{L"hostcfg_exe", L"C:\\VEMO\\bin\\hostcfg\\hostcfg.exe"};
constexpr Program kMessageTool{L"popnote_exe", L"C:\\VEMO\\config\\bin\\popnote.exe"};
constexpr Program kUptimeTool{L"uptime_exe", L"C:\\VEMO\\config\\bin\\uptime.exe"};
constexpr Program kAgentClient{L"fleet_cli_exe", L"C:\\VEMO\\bin\\fleet_cli.exe"};

// Waits for the program's exit code; -1 when it cannot be started.
int run(const Program& program, const std::vector<std::wstring>& arguments = {});

// Asks anew on every call. A test that fails means no.
bool isAdministrator();

}  // namespace tray
