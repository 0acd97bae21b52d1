#include "update/fetch/luna.h"

#include "lualib.h"

#include "base/encoding.h"
#include "base/process.h"
#include "base/text.h"

namespace vemo::update {
namespace {

DWORD g_last_error = 0;
bool g_protect = false;
constexpr size_t kMessageLimit = 1023;

int luna_version(lua_State* state) {
    lua_pushnumber(state, kLunaVersion);
    return 1;
}

int luna_errno(lua_State* state) {
    lua_pushnumber(state, g_last_error);
    return 1;
}

int luna_strerror_call(lua_State* state) {
    const auto code = static_cast<DWORD>(luaL_optnumber(state, 1, g_last_error));
    const std::string text = luna_strerror(code);
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int luna_protect(lua_State* state) {
    g_protect = lua_toboolean(state, 1);
    return 0;
}

constexpr luaL_Reg kLuna[] = {
    {"version", luna_version}, {"errno", luna_errno}, {"strerror", luna_strerror_call},
    {"protect", luna_protect}, {nullptr, nullptr},
};

// The system's message of a code, if it has one.
std::optional<std::string> system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const LocalPtr<wchar_t> owner(buffer);
    if (length == 0) return std::nullopt;
    return to_ansi(std::wstring_view(buffer, length));
}

}  // namespace

DWORD luna_last_error() { return g_last_error; }
void luna_set_last_error(DWORD error) { g_last_error = error; }
bool luna_protected() { return g_protect; }

std::string luna_strerror(DWORD code) {
    if (auto message = system_message(code)) return *message;
    return format("System error code %ld.", static_cast<long>(code));
}

int luna_error(lua_State* state, const std::string& message, Failure failure_value) {
    if (g_protect) {
        if (failure_value == Failure::truth)
            lua_pushboolean(state, 1);
        else
            lua_pushnil(state);
        return 1;
    }
    std::string text = message;
    if (g_last_error != 0) {
        if (std::optional<std::string> system = system_message(g_last_error)) {
            for (char& c : *system)
                if (c == '\r' || c == '\n') c = ' ';
            text =
                format("%s: (Error Code = %d): %s", message.c_str(), static_cast<int>(g_last_error), system->c_str());
        } else {
            text = format("%s: (Error Code = %d)", message.c_str(), static_cast<int>(g_last_error));
        }
    }
    if (text.size() > kMessageLimit) text.resize(kMessageLimit);
    return luaL_error(state, "%s", text.c_str());
}

int luna_system_error(lua_State* state, const std::string& message, Failure failure_value) {
    g_last_error = GetLastError();
    return luna_error(state, message, failure_value);
}

int luna_success(lua_State* state) {
    lua_pushboolean(state, 0);
    return 1;
}

std::string luna_opt_text(lua_State* state, int index) {
    size_t length = 0;
    const char* const text = luaL_optlstring(state, index, nullptr, &length);
    return text ? std::string(text, length) : std::string();
}

void luna_new_type(lua_State* state, const char* type, const luaL_Reg* methods, lua_CFunction collect) {
    luaL_newmetatable(state, type);
    lua_pushvalue(state, -1);
    lua_setfield(state, -2, "__index");
    if (methods) luaL_register(state, nullptr, methods);
    if (collect) {
        lua_pushcfunction(state, collect);
        lua_setfield(state, -2, "__gc");
    }
    lua_pop(state, 1);
}

ScriptState luna_newstate() {
    ScriptState state(luaL_newstate());
    if (!state) return state;
    lua_State* const L = state.get();
    lua_gc(L, LUA_GCSTOP, 0);
    luaL_openlibs(L);
    lua_gc(L, LUA_GCRESTART, 0);
    luaL_register(L, "luna", kLuna);
    lua_pop(L, 1);
    luna_open_sysbuild(L);
    luna_open_sys(L);
    luna_open_setup(L);
    luna_open_reg(L);
    luna_open_md5(L);
    luna_open_url(L);
    luna_open_fs(L);
    luna_open_pkgobj(L);
    return state;
}

int luna_run_chunk(lua_State* state, std::string_view chunk, const char* chunk_name, std::string& message) {
    int result = luaL_loadbuffer(state, chunk.data(), chunk.size(), chunk_name);
    if (result == 0) result = lua_pcall(state, 0, 0, 0);
    if (result == 0) return 0;
    const char* const text = lua_tostring(state, -1);
    message = text ? text : "Runtime error";
    lua_pop(state, 1);
    return 1;
}

int luna_exec(const std::string& command_line, bool wait) {
    g_last_error = 0;
    ProcessOptions options;
    options.flags = CREATE_NO_WINDOW;
    wchar_t desktop[256];
    DWORD needed = 0;
    const bool named =
        GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof desktop, &needed);
    options.desktop = std::wstring(L"WinSta0\\") + (named ? desktop : L"Default");
    const std::optional<Process> child = Process::start(from_ansi(command_line), options);
    if (!child) {
        g_last_error = GetLastError();
        return -1;
    }
    if (!wait) return 0;
    const std::optional<DWORD> code = child->wait();
    return code ? static_cast<int>(*code) : -1;
}

}  // namespace vemo::update
