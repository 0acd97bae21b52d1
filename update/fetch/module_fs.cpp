// The fs module: files and folders for scripts.
#include <windows.h>

#include <cstdint>

#include "base/encoding.h"
#include "base/files.h"
#include "base/registry.h"
#include "base/text.h"
#include "update/fetch/download.h"
#include "update/fetch/fs_operations.h"
#include "update/fetch/luna.h"

namespace vemo::update {
namespace {

constexpr const char* kAttributeType = "luna_fattr_t";
constexpr const char* kDirectoryType = "luna_dir_t";

struct Attributes {
    DWORD word;
};

struct Directory {
    UniqueFind find;
    WIN32_FIND_DATAW data{};
    bool has_entry = false;
};

std::wstring wide_argument(lua_State* state, int index) { return from_ansi(luaL_checkstring(state, index)); }

int fs_copy(lua_State* state) {
    const std::wstring source = wide_argument(state, 1), destination = wide_argument(state, 2);
    luna_set_last_error(0);
    // A read-only destination is overwritten too; one that stays keeps its attributes.
    const DWORD attributes = GetFileAttributesW(destination.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileW(source.c_str(), destination.c_str(), FALSE)) {
        const DWORD error = GetLastError();
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(destination.c_str(), attributes);
        SetLastError(error);
        return luna_system_error(state, "Cannot copy file");
    }
    return luna_success(state);
}

int fs_move(lua_State* state) {
    const std::string source = luaL_checkstring(state, 1), destination = luaL_checkstring(state, 2);
    luna_set_last_error(0);
    bool pending = false;
    if (fs_move_path(source, destination, pending) != 0) return luna_system_error(state, "Cannot move file");
    return luna_success(state);
}

int fs_remove(lua_State* state) {
    const std::string path = luaL_checkstring(state, 1);
    luna_set_last_error(0);
    bool pending = false;
    if (fs_remove_path(path, pending) != 0) return luna_system_error(state, "Cannot remove file");
    return luna_success(state);
}

int fs_getattr(lua_State* state) {
    const std::wstring path = wide_argument(state, 1);
    luna_set_last_error(0);
    const DWORD word = GetFileAttributesW(path.c_str());
    if (word == INVALID_FILE_ATTRIBUTES) return luna_system_error(state, "Cannot get file attributes", Failure::nil);
    luna_new<Attributes>(state, kAttributeType, word);
    return 1;
}

int fs_setattr(lua_State* state) {
    const std::wstring path = wide_argument(state, 1);
    const auto* attributes = static_cast<Attributes*>(luaL_checkudata(state, 2, kAttributeType));
    luna_set_last_error(0);
    if (!SetFileAttributesW(path.c_str(), attributes->word))
        return luna_system_error(state, "Cannot set file attributes");
    return luna_success(state);
}

int directory_next(lua_State* state) {
    auto* const directory = static_cast<Directory*>(lua_touserdata(state, lua_upvalueindex(1)));
    while (directory->has_entry) {
        const std::wstring name = directory->data.cFileName;
        directory->has_entry = FindNextFileW(directory->find.get(), &directory->data);
        if (!directory->has_entry) luna_set_last_error(GetLastError());
        if (name == L"." || name == L"..") continue;
        lua_pushstring(state, to_ansi(name).c_str());
        return 1;
    }
    return 0;
}

int fs_dir(lua_State* state) {
    const std::wstring folder = wide_argument(state, 1);
    luna_set_last_error(0);
    auto* const directory = luna_new<Directory>(state, kDirectoryType);
    directory->find.reset(FindFirstFileW(join_path(folder, L"*").c_str(), &directory->data));
    if (!directory->find) return luna_system_error(state, "Cannot read directory", Failure::nil);
    directory->has_entry = true;
    lua_pushcclosure(state, directory_next, 1);
    return 1;
}

int fs_mkdir(lua_State* state) {
    const std::string folder = luaL_checkstring(state, 1);
    luna_set_last_error(0);
    if (const DWORD error = fs_make_dirs(folder); error != ERROR_SUCCESS) {
        luna_set_last_error(error);
        return luna_error(state, "Cannot create directory");
    }
    return luna_success(state);
}

int fs_pending(lua_State* state) {
    const bool pending = read_value(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                    L"PendingFileRenameOperations")
                             .has_value();
    lua_pushboolean(state, pending);
    return 1;
}

bool on_compressed_drive(const std::string& path) {
    const char letter = path.size() > 1 && path[1] == ':' ? path[0] : 'C';
    const std::wstring root = std::wstring(1, static_cast<wchar_t>(letter)) + L":\\";
    DWORD flags = 0;
    return GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_FILE_COMPRESSION) && (GetFileAttributesW(root.c_str()) & FILE_ATTRIBUTE_COMPRESSED);
}

bool can_write(const std::string& path) {
    return static_cast<bool>(UniqueHandle(CreateFileW(from_ansi(path).c_str(), GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                      OPEN_EXISTING, 0, nullptr)));
}

int fs_usage(lua_State* state) {
    luna_set_last_error(0);
    if (!lua_istable(state, 1)) {
        luna_set_last_error(ERROR_BAD_ARGUMENTS);
        return luna_error(state, "Expected a files table", Failure::nil);
    }
    uint64_t total = 0;
    int number = 1;
    lua_pushnil(state);
    while (lua_next(state, 1) != 0) {
        if (lua_istable(state, -1)) {
            lua_getfield(state, -1, "dest");
            lua_getfield(state, -2, "digest");
            lua_getfield(state, -3, "size");
            if (!lua_isstring(state, -3)) {
                luna_set_last_error(ERROR_BAD_ARGUMENTS);
                return luna_error(state, format("File table entry #%d: Expected destination path", number),
                                  Failure::nil);
            }
            const std::string destination = lua_tostring(state, -3);
            const std::string digest = lua_isstring(state, -2) ? lua_tostring(state, -2) : "";
            // An entry without a size needs no known space.
            const lua_Number given = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : 0;
            const uint64_t size = given > 0 ? static_cast<uint64_t>(given) : 0;
            lua_pop(state, 3);
            const std::string actual = md5_file_text(destination);
            if (actual.empty()) {
                total += size;
            } else if (digest.empty() || !equals_nocase(actual, digest)) {
                const uint64_t cost = on_compressed_drive(destination) ? size - size / 3 : size;
                // A file in use is replaced at the next boot, beside its old copy; the others reuse their space.
                if (!can_write(destination) || total < cost) total += cost;
            }
            ++number;
        }
        lua_pop(state, 1);
    }
    lua_pushnumber(state, static_cast<lua_Number>(total));
    return 1;
}

int fs_exists(lua_State* state) {
    lua_pushboolean(state, GetFileAttributesW(wide_argument(state, 1).c_str()) != INVALID_FILE_ATTRIBUTES);
    return 1;
}

int fs_isdir(lua_State* state) {
    lua_pushboolean(state, is_folder(wide_argument(state, 1)));
    return 1;
}

constexpr luaL_Reg kModule[] = {
    {"copy", fs_copy},       {"move", fs_move},     {"remove", fs_remove}, {"getattr", fs_getattr},
    {"setattr", fs_setattr}, {"dir", fs_dir},       {"mkdir", fs_mkdir},   {"pending", fs_pending},
    {"usage", fs_usage},     {"exists", fs_exists}, {"isdir", fs_isdir},   {nullptr, nullptr},
};

template <DWORD Bit> int set_bit(lua_State* state) {
    auto* const attributes = static_cast<Attributes*>(luaL_checkudata(state, 1, kAttributeType));
    if (lua_isboolean(state, 2)) {
        if (lua_toboolean(state, 2))
            attributes->word |= Bit;
        else
            attributes->word &= ~Bit;
    }
    return 0;
}

template <DWORD Bit> int has_bit(lua_State* state) {
    const auto* attributes = static_cast<Attributes*>(luaL_checkudata(state, 1, kAttributeType));
    lua_pushboolean(state, (attributes->word & Bit) != 0);
    return 1;
}

constexpr luaL_Reg kAttributeMethods[] = {
    {"setreadonly", set_bit<FILE_ATTRIBUTE_READONLY>},
    {"readonly", has_bit<FILE_ATTRIBUTE_READONLY>},
    {"sethidden", set_bit<FILE_ATTRIBUTE_HIDDEN>},
    {"hidden", has_bit<FILE_ATTRIBUTE_HIDDEN>},
    {"setsystem", set_bit<FILE_ATTRIBUTE_SYSTEM>},
    {"system", has_bit<FILE_ATTRIBUTE_SYSTEM>},
    {"setarchive", set_bit<FILE_ATTRIBUTE_ARCHIVE>},
    {"archive", has_bit<FILE_ATTRIBUTE_ARCHIVE>},
    {"setnormal", set_bit<FILE_ATTRIBUTE_NORMAL>},
    {"normal", has_bit<FILE_ATTRIBUTE_NORMAL>},
    {"settemporary", set_bit<FILE_ATTRIBUTE_TEMPORARY>},
    {"temporary", has_bit<FILE_ATTRIBUTE_TEMPORARY>},
    {"setoffline", set_bit<FILE_ATTRIBUTE_OFFLINE>},
    {"offline", has_bit<FILE_ATTRIBUTE_OFFLINE>},
    {"setnotindexed", set_bit<FILE_ATTRIBUTE_NOT_CONTENT_INDEXED>},
    {"notindexed", has_bit<FILE_ATTRIBUTE_NOT_CONTENT_INDEXED>},
    {nullptr, nullptr},
};

}  // namespace

void luna_open_fs(lua_State* state) {
    luna_new_type(state, kAttributeType, kAttributeMethods, nullptr);
    luna_new_type(state, kDirectoryType, nullptr, luna_collect<Directory>);
    luaL_register(state, "fs", kModule);
    lua_pop(state, 1);
}

}  // namespace vemo::update
