// The state in which a downloaded file that only describes runs, a catalog or a manifest, before anything of its
// package is checked: Lua's base functions that reach nothing outside the chunk, with string, table and math, and a
// bound on the chunk's instructions and memory. Nothing of it but its data ever reaches a script.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "update/fetch/luna.h"

namespace vemo::update {

class Sandbox {
public:
    // A fresh state; empty when Lua could not make one. It stays where it is made, as its state counts on it.
    Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    explicit operator bool() const { return state_ != nullptr; }
    lua_State* get() const { return state_.get(); }

    // Loads and runs a text chunk within the bounds: 0, or 1 with the error text in `message`. A precompiled
    // chunk is refused, as Lua does not check its code.
    int run(std::string_view chunk, const char* chunk_name, std::string& message);

    // Sets in `target` every global that the chunk set or changed to data: texts, numbers, truth values and tables
    // of them, copied without their metatables. Functions stay behind.
    void carry_globals(lua_State* target) const;

    // What the chunk has used; the state's allocator and hook count on it.
    struct Budget {
        size_t bytes = 0;
        long instructions = 0;
    };

private:
    Budget budget_;
    ScriptState state_;
};

// The value of a field of the table on the top of the stack, read raw, so that no code of the chunk runs.
void raw_field(lua_State* state, const char* name);

}  // namespace vemo::update
