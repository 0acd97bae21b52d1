// The script state of installation scripts: Lua 5.1 with every standard library and our modules.
//
// Every acting call returns false on success and true on failure. A failure raises a script error unless the
// script has switched protect mode on; then it reads the cause from luna.errno and luna.strerror.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "lauxlib.h"
#include "lua.h"

#include "update/fetch/source.h"

namespace vemo::update {

constexpr lua_Number kLunaVersion = 200100;

struct StateCloser {
    void operator()(lua_State* state) const { lua_close(state); }
};
using ScriptState = std::unique_ptr<lua_State, StateCloser>;

// The full state; null when Lua cannot make one.
ScriptState luna_newstate();

// Sets the global PKG to a package object.
void luna_pkg_new(lua_State* state, std::string_view name, unsigned version, const update_url_t& source);

// Loads and runs a chunk protected: 0, or 1 with the error text in `message`.
int luna_run_chunk(lua_State* state, std::string_view chunk, const char* chunk_name, std::string& message);

// The process-wide last error and protect mode; they outlive the states.
DWORD luna_last_error();
void luna_set_last_error(DWORD error);
bool luna_protected();

// The failure of a call: raises the script error, or in protect mode pushes `failure_value` (true or nil) and
// returns the number of results for the call to return.
enum class Failure { truth, nil };
int luna_error(lua_State* state, const std::string& message, Failure failure_value = Failure::truth);
// The same with the thread's last error as the last error first.
int luna_system_error(lua_State* state, const std::string& message, Failure failure_value = Failure::truth);

// "false": the success of an acting call.
int luna_success(lua_State* state);

// The system's text of a code, or "System error code %ld." when it has none.
std::string luna_strerror(DWORD code);

// Runs a command line on the caller's desktop without a window: the exit code when waiting, else 0 when started;
// -1 when it did not start, with the last error set.
int luna_exec(const std::string& command_line, bool wait);

// Module openers, each sets its global table and metatables.
void luna_open_sysbuild(lua_State* state);
void luna_open_sys(lua_State* state);
void luna_open_setup(lua_State* state);
void luna_open_reg(lua_State* state);
void luna_open_md5(lua_State* state);
void luna_open_url(lua_State* state);
void luna_open_fs(lua_State* state);
void luna_open_pkgobj(lua_State* state);

// A new userdata of a registered type, made in place.
template <class T, class... Arguments> T* luna_new(lua_State* state, const char* type, Arguments&&... arguments) {
    void* const memory = lua_newuserdata(state, sizeof(T));
    T* const object = new (memory) T{std::forward<Arguments>(arguments)...};
    luaL_getmetatable(state, type);
    lua_setmetatable(state, -2);
    return object;
}

// The collector of a type made with luna_new.
template <class T> int luna_collect(lua_State* state) {
    static_cast<T*>(lua_touserdata(state, 1))->~T();
    return 0;
}

// Registers a metatable whose __index is itself, with the methods and a collector.
void luna_new_type(lua_State* state, const char* type, const luaL_Reg* methods, lua_CFunction collect);

// An optional text argument; empty when absent or nil.
std::string luna_opt_text(lua_State* state, int index);

}  // namespace vemo::update
