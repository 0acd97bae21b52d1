// The md5 module: digests of texts and files as comparable objects.
#include <windows.h>

#include <cstring>

#include "base/encoding.h"
#include "base/text.h"
#include "hostutil/md5.h"
#include "update/fetch/luna.h"

namespace vemo::update {
namespace {

constexpr const char* kDigestType = "luna_md5digest_t";

struct Digest {
    uint8_t bytes[16];
};

int md5_string(lua_State* state) {
    const char* const text = luaL_checkstring(state, 1);
    Digest* const digest = luna_new<Digest>(state, kDigestType);
    md5_state md5;
    md5_init(&md5);
    md5_append(&md5, text, static_cast<int>(std::strlen(text)));
    md5_finish(&md5, digest->bytes);
    return 1;
}

int md5_file(lua_State* state) {
    const std::wstring path = from_ansi(luaL_checkstring(state, 1));
    luna_set_last_error(0);
    uint8_t bytes[16];
    if (md5digest_file(path.c_str(), bytes) != 0)
        return luna_system_error(state, "Cannot calculate MD5 digest of the file", Failure::nil);
    Digest* const digest = luna_new<Digest>(state, kDigestType);
    std::memcpy(digest->bytes, bytes, sizeof bytes);
    return 1;
}

int digest_tostring(lua_State* state) {
    const auto* digest = static_cast<Digest*>(luaL_checkudata(state, 1, kDigestType));
    const std::string text = to_hex(std::string_view(reinterpret_cast<const char*>(digest->bytes), 16));
    lua_pushstring(state, text.c_str());
    return 1;
}

int digest_equal(lua_State* state) {
    const auto* first = static_cast<Digest*>(luaL_checkudata(state, 1, kDigestType));
    const auto* second = static_cast<Digest*>(luaL_checkudata(state, 2, kDigestType));
    lua_pushboolean(state, std::memcmp(first->bytes, second->bytes, 16) == 0);
    return 1;
}

constexpr luaL_Reg kMethods[] = {{"tostring", digest_tostring}, {"equal", digest_equal}, {nullptr, nullptr}};
constexpr luaL_Reg kModule[] = {{"string", md5_string}, {"file", md5_file}, {nullptr, nullptr}};

}  // namespace

void luna_open_md5(lua_State* state) {
    luna_new_type(state, kDigestType, kMethods, nullptr);
    luaL_register(state, "md5", kModule);
    lua_pop(state, 1);
}

}  // namespace vemo::update
