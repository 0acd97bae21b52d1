// The reg module: values, keys, iterators, hives, and export and import through the system's reg command.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/encoding.h"
#include "base/registry.h"
#include "base/text.h"
#include "hostutil/system.h"
#include "update/fetch/luna.h"

namespace vemo::update {
namespace {

constexpr const char* kValueType = "luna_regvalue_t";
constexpr const char* kKeyType = "luna_regkey_t";
constexpr const char* kMultiType = "luna_regmultisz_t";
constexpr DWORD kReadLimit = 16384;
// What an enumeration gives of an item: 259 characters of its name, 17000 bytes of its data.
constexpr DWORD kEnumNameLimit = 260;
constexpr DWORD kEnumDataLimit = 17000;
constexpr size_t kCommandLimit = 1023;

struct RootName {
    std::string_view name;
    HKEY root;
};

const RootName kRoots[] = {
    {"HKLM", HKEY_LOCAL_MACHINE}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKCR", HKEY_CLASSES_ROOT},  {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKCU", HKEY_CURRENT_USER},  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKU", HKEY_USERS},          {"HKEY_USERS", HKEY_USERS},
};

struct KeyText {
    HKEY root = nullptr;
    std::string subkey;
};

// The root of a key text is the first root name that begins with its part before the first "\".
KeyText parse_key(std::string_view text) {
    KeyText key;
    const size_t slash = text.find('\\');
    if (slash == std::string_view::npos || slash == 0) return key;
    const std::string_view part = text.substr(0, slash);
    for (const RootName& root : kRoots) {
        if (starts_with_nocase(root.name, part)) {
            key.root = root.root;
            break;
        }
    }
    key.subkey = text.substr(slash + 1);
    return key;
}

UniqueKey open(const KeyText& key, REGSAM access, LSTATUS& status) {
    UniqueKey handle;
    status = key.root ? RegOpenKeyExA(key.root, key.subkey.c_str(), 0, access, handle.put()) : ERROR_INVALID_HANDLE;
    return handle;
}

struct Value {
    bool has_name = false;
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

Value& value_of(lua_State* state, int index = 1) {
    return *static_cast<Value*>(luaL_checkudata(state, index, kValueType));
}

std::string number_text(lua_State* state, int index) {
    if (lua_type(state, index) == LUA_TNUMBER) return format("%ld", static_cast<long>(lua_tonumber(state, index)));
    return luaL_checkstring(state, index);
}

template <class Number> std::string little_endian(Number number) {
    std::string bytes(sizeof number, '\0');
    for (size_t i = 0; i < sizeof number; ++i) bytes[i] = static_cast<char>(number >> (8 * i) & 0xFF);
    return bytes;
}

// Type and data as a constructor builds them from the arguments from `first` on.
void build(lua_State* state, Value& value, DWORD type, int first) {
    value.type = type;
    value.data.clear();
    const bool given = lua_gettop(state) >= first && !lua_isnil(state, first);
    switch (type) {
        case REG_DWORD:
            if (!given) break;
            value.data = little_endian(static_cast<uint32_t>(
                lua_type(state, first) == LUA_TNUMBER ? static_cast<int64_t>(lua_tonumber(state, first))
                                                      : std::strtoll(luaL_checkstring(state, first), nullptr, 0)));
            break;
        case REG_QWORD:
            if (!given) break;
            value.data = little_endian(static_cast<uint64_t>(
                lua_type(state, first) == LUA_TNUMBER ? static_cast<int64_t>(lua_tonumber(state, first))
                                                      : std::strtoll(luaL_checkstring(state, first), nullptr, 10)));
            break;
        case REG_SZ:
        case REG_EXPAND_SZ:
            if (!given) break;
            value.data = number_text(state, first);
            value.data += '\0';
            break;
        case REG_MULTI_SZ:
            if (lua_gettop(state) < first) break;
            for (int index = first; index <= lua_gettop(state); ++index) value.data += number_text(state, index) + '\0';
            value.data += '\0';
            break;
    }
}

int construct(lua_State* state, DWORD type) {
    Value value;
    if (lua_gettop(state) >= 1 && !lua_isnil(state, 1)) {
        value.has_name = true;
        value.name = luaL_checkstring(state, 1);
        build(state, value, type, 2);
    } else {
        value.type = type;
    }
    luna_new<Value>(state, kValueType, std::move(value));
    return 1;
}

int reg_dword(lua_State* state) { return construct(state, REG_DWORD); }
int reg_qword(lua_State* state) { return construct(state, REG_QWORD); }
int reg_sz(lua_State* state) { return construct(state, REG_SZ); }
int reg_expandsz(lua_State* state) { return construct(state, REG_EXPAND_SZ); }
int reg_multisz(lua_State* state) { return construct(state, REG_MULTI_SZ); }

int fail_status(lua_State* state, LSTATUS status, const char* message, Failure failure = Failure::truth) {
    luna_set_last_error(static_cast<DWORD>(status));
    return luna_error(state, message, failure);
}

int reg_get(lua_State* state) {
    const KeyText key = parse_key(luaL_checkstring(state, 1));
    const std::string name = luna_opt_text(state, 2);
    const bool has_name = lua_gettop(state) >= 2 && !lua_isnil(state, 2);
    luna_set_last_error(0);
    LSTATUS status = ERROR_SUCCESS;
    const UniqueKey handle = open(key, KEY_QUERY_VALUE, status);
    Value value{has_name, name};
    if (status == ERROR_SUCCESS) {
        value.data.resize(kReadLimit);
        DWORD size = kReadLimit;
        status = RegQueryValueExA(handle.get(), name.c_str(), nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.data.data()), &size);
        value.data.resize(status == ERROR_SUCCESS ? size : 0);
    }
    if (status != ERROR_SUCCESS) return fail_status(state, status, "Cannot get the registry value", Failure::nil);
    luna_new<Value>(state, kValueType, std::move(value));
    return 1;
}

int reg_set(lua_State* state) {
    const KeyText key = parse_key(luaL_checkstring(state, 1));
    const Value& value = value_of(state, 2);
    luna_set_last_error(0);
    LSTATUS status = ERROR_SUCCESS;
    const UniqueKey handle = open(key, KEY_SET_VALUE, status);
    if (status == ERROR_SUCCESS)
        status =
            RegSetValueExA(handle.get(), value.has_name ? value.name.c_str() : nullptr, 0, value.type,
                           reinterpret_cast<const BYTE*>(value.data.data()), static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) return fail_status(state, status, "Cannot set the registry value");
    return luna_success(state);
}

int reg_create(lua_State* state) {
    const KeyText key = parse_key(luaL_checkstring(state, 1));
    luna_set_last_error(0);
    UniqueKey handle;
    const LSTATUS status = key.root ? RegCreateKeyExA(key.root, key.subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                      KEY_ALL_ACCESS, nullptr, handle.put(), nullptr)
                                    : ERROR_INVALID_HANDLE;
    if (status != ERROR_SUCCESS) return fail_status(state, status, "Cannot create a registry value");
    return luna_success(state);
}

int reg_delete(lua_State* state) {
    const KeyText key = parse_key(luaL_checkstring(state, 1));
    const bool has_name = lua_gettop(state) >= 2 && !lua_isnil(state, 2);
    const std::string name = luna_opt_text(state, 2);
    luna_set_last_error(0);
    LSTATUS status = ERROR_SUCCESS;
    if (!key.root) {
        status = ERROR_INVALID_HANDLE;
    } else if (has_name) {
        const UniqueKey handle = open(key, KEY_SET_VALUE, status);
        if (status == ERROR_SUCCESS) status = RegDeleteValueA(handle.get(), name.c_str());
    } else if (trim(key.subkey, "\\").empty()) {
        status = ERROR_INVALID_PARAMETER;  // a whole root is never deleted
    } else {
        status = delete_key_tree(key.root, from_ansi(key.subkey));
    }
    if (status != ERROR_SUCCESS) return fail_status(state, status, "Cannot delete the registry key or value");
    return luna_success(state);
}

struct KeyIterator {
    UniqueKey key;
    DWORD index = 0;
};

// The end of an enumeration clears the last error; any other failure is reported.
int enumeration_end(lua_State* state, LSTATUS status, const char* message) {
    if (status == ERROR_NO_MORE_ITEMS) {
        luna_set_last_error(0);
        return 0;
    }
    luna_set_last_error(static_cast<DWORD>(status));
    if (luna_protected()) return 0;
    return luna_error(state, message);
}

// The longest subkey name, value name and value data of a key, for an item that did not fit.
struct Longest {
    DWORD subkey_name = 0;
    DWORD value_name = 0;
    DWORD value_data = 0;
};

LSTATUS longest_of(HKEY key, Longest& longest) {
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &longest.subkey_name, nullptr, nullptr,
                            &longest.value_name, &longest.value_data, nullptr, nullptr);
}

// The room for the second try at an item: the key's longest, and never less than the first try had, since a key
// that changed meanwhile may report less. Returns the new size.
DWORD grow_for_retry(std::string& buffer, DWORD longest) {
    buffer.resize(std::max<size_t>(buffer.size(), longest));
    return static_cast<DWORD>(buffer.size());
}

// Names longer than the limit are cut, so that one long name does not end the enumeration.
int next_key(lua_State* state) {
    auto* const iterator = static_cast<KeyIterator*>(luaL_checkudata(state, lua_upvalueindex(1), kKeyType));
    std::string name(kEnumNameLimit, '\0');
    DWORD size = kEnumNameLimit;
    LSTATUS status =
        RegEnumKeyExA(iterator->key.get(), iterator->index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (Longest longest; status == ERROR_MORE_DATA && (status = longest_of(iterator->key.get(), longest)) == 0) {
        size = grow_for_retry(name, longest.subkey_name + 1);
        status =
            RegEnumKeyExA(iterator->key.get(), iterator->index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    }
    if (status != ERROR_SUCCESS) return enumeration_end(state, status, "Cannot enumerate registry keys");
    ++iterator->index;
    lua_pushlstring(state, name.data(), std::min<DWORD>(size, kEnumNameLimit - 1));
    return 1;
}

// Names and data longer than their limits are cut, so that one long value does not end the enumeration.
int next_value(lua_State* state) {
    auto* const iterator = static_cast<KeyIterator*>(luaL_checkudata(state, lua_upvalueindex(1), kKeyType));
    const HKEY key = iterator->key.get();
    std::string name(kEnumNameLimit, '\0');
    DWORD name_size = kEnumNameLimit, data_size = kEnumDataLimit;
    Value value;
    value.data.resize(kEnumDataLimit);
    const auto enumerate_value = [&] {
        return RegEnumValueA(key, iterator->index, name.data(), &name_size, nullptr, &value.type,
                             reinterpret_cast<BYTE*>(value.data.data()), &data_size);
    };
    LSTATUS status = enumerate_value();
    if (Longest longest; status == ERROR_MORE_DATA && (status = longest_of(key, longest)) == 0) {
        name_size = grow_for_retry(name, longest.value_name + 1);
        data_size = grow_for_retry(value.data, longest.value_data);
        status = enumerate_value();
    }
    if (status != ERROR_SUCCESS) return enumeration_end(state, status, "Cannot enumerate registry values");
    ++iterator->index;
    value.has_name = name_size > 0;
    value.name.assign(name.data(), std::min<DWORD>(name_size, kEnumNameLimit - 1));
    value.data.resize(std::min<DWORD>(data_size, kEnumDataLimit));
    luna_new<Value>(state, kValueType, std::move(value));
    return 1;
}

int enumerate(lua_State* state, REGSAM access, lua_CFunction next, const char* message) {
    const KeyText key = parse_key(luaL_checkstring(state, 1));
    luna_set_last_error(0);
    LSTATUS status = ERROR_SUCCESS;
    UniqueKey handle = open(key, access, status);
    if (status != ERROR_SUCCESS) return fail_status(state, status, message, Failure::nil);
    luna_new<KeyIterator>(state, kKeyType, std::move(handle));
    lua_pushcclosure(state, next, 1);
    return 1;
}

int reg_enumkeys(lua_State* state) {
    return enumerate(state, KEY_ENUMERATE_SUB_KEYS, next_key,
                     "Cannot enumerate registry keys: Unable to open the registr key");
}

int reg_enumvalues(lua_State* state) {
    return enumerate(state, KEY_QUERY_VALUE, next_value,
                     "Cannot enumerate registry values: Unable to open the registry key");
}

// Restore and backup privileges, or the message that names the missing one.
const char* missing_privilege(const char* action) {
    static std::string message;
    if (winsys_set_privilege("SeRestorePrivilege") != 0) {
        message = std::string(action) + ": Unable to get the Restore privilege";
        return message.c_str();
    }
    if (winsys_set_privilege("SeBackupPrivilege") != 0) {
        message = std::string(action) + ": Unable to get the Backup privilege";
        return message.c_str();
    }
    return nullptr;
}

int reg_load(lua_State* state) {
    const KeyText key = parse_key(luaL_checkstring(state, 1));
    const std::string file = luaL_checkstring(state, 2);
    luna_set_last_error(0);
    constexpr const char* kAction = "Cannot load the registry hive";
    if (const char* const message = missing_privilege(kAction)) return luna_system_error(state, message);
    const LSTATUS status = key.root ? RegLoadKeyA(key.root, key.subkey.c_str(), file.c_str()) : ERROR_INVALID_HANDLE;
    if (status != ERROR_SUCCESS) return fail_status(state, status, kAction);
    return luna_success(state);
}

int reg_unload(lua_State* state) {
    const KeyText key = parse_key(luaL_checkstring(state, 1));
    luna_set_last_error(0);
    constexpr const char* kAction = "Cannot unload the registry hive";
    if (const char* const message = missing_privilege(kAction)) return luna_system_error(state, message);
    const LSTATUS status = key.root ? RegUnLoadKeyA(key.root, key.subkey.c_str()) : ERROR_INVALID_HANDLE;
    if (status != ERROR_SUCCESS) return fail_status(state, status, kAction);
    return luna_success(state);
}

// The system's reg command, with the texts inserted as the script gave them.
int run_reg(lua_State* state, const std::string& command, const char* message) {
    if (command.size() > kCommandLimit) return fail_status(state, ERROR_FILENAME_EXCED_RANGE, message);
    if (luna_exec(command, true) != 0) return luna_error(state, message);
    return luna_success(state);
}

int reg_export(lua_State* state) {
    const std::string key = luaL_checkstring(state, 1), file = luaL_checkstring(state, 2);
    return run_reg(state, "reg export " + key + " " + file, "Cannot export the registry key in the file");
}

int reg_import(lua_State* state) {
    const std::string file = luaL_checkstring(state, 1);
    return run_reg(state, "reg import " + file, "Cannot import the registry key from the file");
}

constexpr luaL_Reg kModule[] = {
    {"get", reg_get},       {"set", reg_set},           {"create", reg_create},
    {"delete", reg_delete}, {"enumkeys", reg_enumkeys}, {"enumvalues", reg_enumvalues},
    {"load", reg_load},     {"unload", reg_unload},     {"export", reg_export},
    {"import", reg_import}, {"dword", reg_dword},       {"qword", reg_qword},
    {"sz", reg_sz},         {"expandsz", reg_expandsz}, {"multisz", reg_multisz},
    {nullptr, nullptr},
};

int value_name(lua_State* state) {
    const Value& value = value_of(state);
    if (value.has_name)
        lua_pushlstring(state, value.name.data(), value.name.size());
    else
        lua_pushnil(state);
    return 1;
}

int value_type(lua_State* state) {
    static constexpr const char* kNames[] = {"REG_NONE",   "REG_SZ",      "REG_EXPAND_SZ",
                                             "REG_BINARY", "REG_DWORD",   "REG_DWORD_BIG_ENDIAN",
                                             nullptr,      "REG_MULTI_SZ"};
    const DWORD type = value_of(state).type;
    if (type < std::size(kNames) && kNames[type])
        lua_pushstring(state, kNames[type]);
    else if (type == REG_QWORD)
        lua_pushstring(state, "REG_QWORD");
    else
        lua_pushnumber(state, type);
    return 1;
}

int value_size(lua_State* state) {
    lua_pushnumber(state, static_cast<lua_Number>(value_of(state).data.size()));
    return 1;
}

struct MultiIterator {
    std::vector<std::string> texts;
    size_t next = 0;
};

// The strings up to the first empty one; data without any yields one empty text.
std::vector<std::string> strings_of(const std::string& data) {
    std::vector<std::string> texts;
    for (size_t position = 0;;) {
        const size_t end = std::min(data.find('\0', position), data.size());
        std::string text = data.substr(position, end - position);
        if (text.empty() && !texts.empty()) break;
        texts.push_back(std::move(text));
        position = end + 1;
        if (position >= data.size()) break;
    }
    return texts;
}

int next_string(lua_State* state) {
    auto* const iterator = static_cast<MultiIterator*>(luaL_checkudata(state, lua_upvalueindex(1), kMultiType));
    if (iterator->next >= iterator->texts.size()) return 0;
    const std::string& text = iterator->texts[iterator->next++];
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

template <class Number> Number read_number(const std::string& data, bool big_endian = false) {
    Number number = 0;
    const size_t count = std::min(data.size(), sizeof(Number));
    for (size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<Number>(static_cast<unsigned char>(data[i]));
        number |= big_endian ? byte << (8 * (count - 1 - i)) : byte << (8 * i);
    }
    return number;
}

int value_data(lua_State* state) {
    const Value& value = value_of(state);
    switch (value.type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            // Read whole and safely: a value may lack its terminator or be empty.
            const std::string_view text(value.data.data(), std::min(value.data.find('\0'), value.data.size()));
            lua_pushlstring(state, text.data(), text.size());
            return 1;
        }
        case REG_DWORD:
            lua_pushnumber(state, read_number<uint32_t>(value.data));
            return 1;
        case REG_DWORD_BIG_ENDIAN:
            lua_pushnumber(state, read_number<uint32_t>(value.data, true));
            return 1;
        case REG_QWORD:
            lua_pushnumber(state, static_cast<lua_Number>(read_number<uint64_t>(value.data)));
            return 1;
        case REG_MULTI_SZ:
            luna_new<MultiIterator>(state, kMultiType, strings_of(value.data));
            lua_pushcclosure(state, next_string, 1);
            return 1;
        default:
            lua_pushnil(state);
            return 1;
    }
}

int value_setname(lua_State* state) {
    Value& value = value_of(state);
    value.has_name = lua_gettop(state) >= 2 && !lua_isnil(state, 2);
    value.name = luna_opt_text(state, 2);
    return luna_success(state);
}

template <DWORD Type> int value_set(lua_State* state) {
    build(state, value_of(state), Type, 2);
    return luna_success(state);
}

constexpr luaL_Reg kValueMethods[] = {
    {"name", value_name},
    {"type", value_type},
    {"size", value_size},
    {"data", value_data},
    {"setname", value_setname},
    {"setdword", value_set<REG_DWORD>},
    {"setqword", value_set<REG_QWORD>},
    {"setsz", value_set<REG_SZ>},
    {"setexpandsz", value_set<REG_EXPAND_SZ>},
    {"setmultisz", value_set<REG_MULTI_SZ>},
    {nullptr, nullptr},
};

}  // namespace

void luna_open_reg(lua_State* state) {
    luna_new_type(state, kValueType, kValueMethods, luna_collect<Value>);
    luna_new_type(state, kKeyType, nullptr, luna_collect<KeyIterator>);
    luna_new_type(state, kMultiType, nullptr, luna_collect<MultiIterator>);
    luaL_register(state, "reg", kModule);
    lua_pop(state, 1);
}

}  // namespace vemo::update
