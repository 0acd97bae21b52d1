// The sys and sysbuild modules: commands, restarts, disk space, environment and log lines.
#include <windows.h>

#include "base/encoding.h"
#include "base/files.h"
#include "hostutil/logging.h"
#include "hostutil/system.h"
#include "update/fetch/luna.h"
#include "update/fetch/transfer.h"

namespace vemo::update {
namespace {

// While this file exists, sys.reboot does nothing.
constexpr const wchar_t* kSystemBuildMarker = L"C://vemosysbuld.ini";
constexpr DWORD kExpandLimit = 16384;

std::string g_log_name;

int sys_expstring(lua_State* state) {
    const char* const text = luaL_checkstring(state, 1);
    const std::wstring wide = from_ansi(text);
    std::wstring expanded(kExpandLimit, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(wide.c_str(), expanded.data(), kExpandLimit);
    if (length == 0 || length > kExpandLimit) {
        lua_pushstring(state, text);
    } else {
        expanded.resize(length - 1);
        lua_pushstring(state, to_ansi(expanded).c_str());
    }
    return 1;
}

int sys_diskfree(lua_State* state) {
    const std::wstring drive = from_ansi(luaL_optstring(state, 1, "C:"));
    luna_set_last_error(0);
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(drive.c_str(), &available, nullptr, nullptr)) {
        luna_set_last_error(GetLastError());
        if (luna_protected()) {
            lua_pushnumber(state, 0);
            return 1;
        }
        return luna_error(state, "Cannot get free space on the disk");
    }
    lua_pushnumber(state, static_cast<lua_Number>(available.QuadPart >> 10));  // in KiB
    return 1;
}

int sys_sleep(lua_State* state) {
    Sleep(static_cast<DWORD>(luaL_checknumber(state, 1)));
    return 0;
}

// Asks the system to restart or stop, then waits for it: the script ends with the system.
int end_system(lua_State* state, bool restart, const char* message) {
    const auto delay = static_cast<DWORD>(luaL_optnumber(state, 1, 0));
    transfer_cleanup();
    const int result = restart ? winsys_reboot(delay) : winsys_shutdown(delay, 0);
    if (result != 0) return luna_error(state, message);
    for (;;) Sleep(INFINITE);
}

int sys_reboot(lua_State* state) {
    if (GetFileAttributesW(kSystemBuildMarker) != INVALID_FILE_ATTRIBUTES) return luna_success(state);
    return end_system(state, true, "Cannot reboot the system");
}

int sys_shutdown(lua_State* state) { return end_system(state, false, "Cannot shutdown the system"); }

int sys_exec(lua_State* state) {
    lua_pushnumber(state, luna_exec(luaL_checkstring(state, 1), true));
    return 1;
}

int sys_execnb(lua_State* state) {
    if (luna_exec(luaL_checkstring(state, 1), false) != 0) return luna_error(state, "Cannot execute the application");
    return luna_success(state);
}

int sys_setlogname(lua_State* state) {
    g_log_name = luaL_optstring(state, 1, "Luna");
    xplogProcessName = g_log_name.c_str();
    return 0;
}

int sys_log(lua_State* state) {
    xplogDbgA("%s", luaL_checkstring(state, 1));
    return 0;
}

int sys_logerr(lua_State* state) {
    xplogErrA("%s", luaL_checkstring(state, 1));
    return 0;
}

constexpr luaL_Reg kSys[] = {
    {"expstring", sys_expstring},
    {"diskfree", sys_diskfree},
    {"sleep", sys_sleep},
    {"reboot", sys_reboot},
    {"shutdown", sys_shutdown},
    {"exec", sys_exec},
    {"execnb", sys_execnb},
    {"setlogname", sys_setlogname},
    {"log", sys_log},
    {"logerr", sys_logerr},
    {nullptr, nullptr},
};

int sysbuild_start(lua_State* state) {
    const UniqueHandle marker(CreateFileW(kSystemBuildMarker, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!marker) return luna_error(state, "Cannot initialize system build process");
    return luna_success(state);
}

int sysbuild_stop(lua_State* state) {
    SetFileAttributesW(kSystemBuildMarker, FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(kSystemBuildMarker)) return luna_error(state, "Failed to clean up the system build process");
    return luna_success(state);
}

int sysbuild_reboot(lua_State* state) { return end_system(state, true, "Cannot reboot the system"); }

constexpr luaL_Reg kSysbuild[] = {
    {"start", sysbuild_start},
    {"stop", sysbuild_stop},
    {"reboot", sysbuild_reboot},
    {nullptr, nullptr},
};

}  // namespace

void luna_open_sys(lua_State* state) {
    luaL_register(state, "sys", kSys);
    lua_pop(state, 1);
}

void luna_open_sysbuild(lua_State* state) {
    luaL_register(state, "sysbuild", kSysbuild);
    lua_pop(state, 1);
}

}  // namespace vemo::update
