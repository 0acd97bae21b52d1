#include "update/fetch/sandbox.h"

#include <cstdlib>

#include "lualib.h"

namespace vemo::update {
namespace {

// A manifest or a catalog is a few tables of texts: it needs some hundred instructions and some kilobytes.
constexpr size_t kMemoryLimit = size_t{4} << 20;
constexpr long kInstructionLimit = 10'000'000;
constexpr int kHookInterval = 1000;
// Tables nested deeper than this are not carried.
constexpr int kCarryDepth = 32;
constexpr char kInitialGlobals[] = "vemo.initial_globals";

// Base functions that load code, reach files, the collector or other functions' environments, or write to the
// console; the coroutines, whose own instruction counts would each start again.
constexpr const char* kRemovedGlobals[] = {
    "load",    "loadfile",       "dofile", "loadstring", "require", "module",    "getfenv",
    "setfenv", "collectgarbage", "gcinfo", "newproxy",   "print",   "coroutine", "package",
};
// The pattern functions can take time beyond any count of instructions in a single call.
constexpr const char* kRemovedStringFunctions[] = {"find", "match", "gmatch", "gsub", "dump"};

Sandbox::Budget& budget_of(lua_State* state) {
    void* budget = nullptr;
    lua_getallocf(state, &budget);
    return *static_cast<Sandbox::Budget*>(budget);
}

void* bounded_allocation(void* context, void* block, size_t old_size, size_t new_size) {
    auto& budget = *static_cast<Sandbox::Budget*>(context);
    if (new_size == 0) {
        std::free(block);
        budget.bytes -= old_size;
        return nullptr;
    }
    if (new_size > old_size && new_size - old_size > kMemoryLimit - budget.bytes) return nullptr;
    void* const moved = std::realloc(block, new_size);
    if (moved) budget.bytes = budget.bytes - old_size + new_size;
    return moved;
}

void count_instructions(lua_State* state, lua_Debug*) {
    Sandbox::Budget& budget = budget_of(state);
    budget.instructions += kHookInterval;
    if (budget.instructions <= kInstructionLimit) return;
    // From here on every instruction fails, so that a chunk that catches the error cannot go on.
    lua_sethook(state, count_instructions, LUA_MASKCOUNT, 1);
    luaL_error(state, "the chunk ran too long");
}

// string.rep without the loop of a huge count, which runs between two instructions.
int bounded_rep(lua_State* state) {
    size_t length = 0;
    const char* const text = luaL_checklstring(state, 1, &length);
    const lua_Integer count = luaL_checkinteger(state, 2);
    if (count <= 0 || length == 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    if (static_cast<size_t>(count) > kMemoryLimit / length) return luaL_error(state, "not enough memory");
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (lua_Integer left = count; left > 0; --left) luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

void open_libraries(lua_State* state) {
    struct Library {
        const char* name;
        lua_CFunction open;
    };
    for (const Library& library : {Library{"", luaopen_base}, Library{LUA_STRLIBNAME, luaopen_string},
                                   Library{LUA_TABLIBNAME, luaopen_table}, Library{LUA_MATHLIBNAME, luaopen_math}}) {
        lua_pushcfunction(state, library.open);
        lua_pushstring(state, library.name);
        lua_call(state, 1, 0);
    }
    for (const char* name : kRemovedGlobals) {
        lua_pushnil(state);
        lua_setfield(state, LUA_GLOBALSINDEX, name);
    }
    lua_getfield(state, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    for (const char* name : kRemovedStringFunctions) {
        lua_pushnil(state);
        lua_setfield(state, -2, name);
    }
    lua_pushcfunction(state, bounded_rep);
    lua_setfield(state, -2, "rep");
    lua_pop(state, 1);

    // What the globals were before the chunk, to tell what it set.
    lua_newtable(state);
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
        lua_pushvalue(state, -2);
        lua_insert(state, -2);
        lua_rawset(state, -4);
    }
    lua_setfield(state, LUA_REGISTRYINDEX, kInitialGlobals);
}

// Pushes onto `target` a copy of the value on the top of `source` and answers true; a value that is not data, or a
// table too deep, pushes nothing. `copies` (on `target`) maps each table copied so far to its copy, so that tables
// that meet again are one table again, and a table that holds itself ends.
bool carry_value(lua_State* source, lua_State* target, int copies, int depth) {
    if (!lua_checkstack(target, 4) || !lua_checkstack(source, 4)) return false;
    switch (lua_type(source, -1)) {
        case LUA_TBOOLEAN:
            lua_pushboolean(target, lua_toboolean(source, -1));
            return true;
        case LUA_TNUMBER:
            lua_pushnumber(target, lua_tonumber(source, -1));
            return true;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* const text = lua_tolstring(source, -1, &length);
            lua_pushlstring(target, text, length);
            return true;
        }
        case LUA_TTABLE:
            break;
        default:
            return false;
    }
    lua_pushlightuserdata(target, const_cast<void*>(lua_topointer(source, -1)));
    lua_rawget(target, copies);
    if (!lua_isnil(target, -1)) return true;
    lua_pop(target, 1);
    if (depth >= kCarryDepth) return false;

    lua_newtable(target);
    lua_pushlightuserdata(target, const_cast<void*>(lua_topointer(source, -1)));
    lua_pushvalue(target, -2);
    lua_rawset(target, copies);
    lua_pushnil(source);
    while (lua_next(source, -2) != 0) {
        const int key_type = lua_type(source, -2);
        if (key_type == LUA_TSTRING || key_type == LUA_TNUMBER || key_type == LUA_TBOOLEAN) {
            lua_pushvalue(source, -2);
            const bool key = carry_value(source, target, copies, depth + 1);
            lua_pop(source, 1);
            if (key && carry_value(source, target, copies, depth + 1)) {
                lua_rawset(target, -3);
            } else if (key) {
                lua_pop(target, 1);
            }
        }
        lua_pop(source, 1);
    }
    return true;
}

}  // namespace

Sandbox::Sandbox() : state_(lua_newstate(bounded_allocation, &budget_)) {
    if (!state_) return;
    lua_State* const state = state_.get();
    lua_pushcfunction(state, [](lua_State* L) {
        open_libraries(L);
        return 0;
    });
    if (lua_pcall(state, 0, 0, 0) != 0) state_.reset();
}

int Sandbox::run(std::string_view chunk, const char* chunk_name, std::string& message) {
    if (chunk.starts_with(LUA_SIGNATURE[0])) {
        message = "precompiled chunks are not run";
        return 1;
    }
    lua_sethook(state_.get(), count_instructions, LUA_MASKCOUNT, kHookInterval);
    const int result = luna_run_chunk(state_.get(), chunk, chunk_name, message);
    lua_sethook(state_.get(), nullptr, 0, 0);
    return result;
}

void Sandbox::carry_globals(lua_State* target) const {
    lua_State* const source = state_.get();
    if (!lua_checkstack(source, 8) || !lua_checkstack(target, 8)) return;
    lua_getfield(source, LUA_REGISTRYINDEX, kInitialGlobals);
    const int initial = lua_gettop(source);
    lua_newtable(target);
    const int copies = lua_gettop(target);
    lua_pushnil(source);
    while (lua_next(source, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(source, -2) == LUA_TSTRING) {
            lua_pushvalue(source, -2);
            lua_rawget(source, initial);
            const bool unchanged = lua_rawequal(source, -1, -2);
            lua_pop(source, 1);
            // The script's own modules stay as they are.
            const char* const name = lua_tostring(source, -2);
            lua_getfield(target, LUA_GLOBALSINDEX, name);
            const bool taken = !lua_isnil(target, -1);
            lua_pop(target, 1);
            if (!unchanged && !taken && carry_value(source, target, copies, 0))
                lua_setfield(target, LUA_GLOBALSINDEX, name);
        }
        lua_pop(source, 1);
    }
    lua_settop(source, initial - 1);
    lua_settop(target, copies - 1);
}

void raw_field(lua_State* state, const char* name) {
    lua_pushstring(state, name);
    lua_rawget(state, -2);
}

}  // namespace vemo::update
