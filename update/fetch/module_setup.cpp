// The setup module: settings of the store, and new definitions merged into the definition file.
#include <windows.h>

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "cfgstore/client/getsetup.h"
#include "hostutil/convenience.h"
#include "hostutil/process.h"
#include "hostutil/service_control.h"
#include "update/fetch/fs_operations.h"
#include "update/fetch/luna.h"

namespace vemo::update {
namespace {

constexpr DWORD kNoSession = 1234, kNotFound = 1168, kTransaction = 6700, kRefused = 1003, kBadNumber = 13;
constexpr int kValueLimit = 4096, kTypeLimit = 100;
constexpr int kStartAttempts = 5;
constexpr DWORD kStartPause = 600;

// A store session that closes itself.
class StoreSession {
public:
    explicit StoreSession(int mode) : open_(getsetup_open(&session_, mode) == GETSETUP_OK) {}
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;
    ~StoreSession() {
        if (open_) getsetup_close(&session_);
    }
    explicit operator bool() const { return open_; }
    getsetup_t* get() { return &session_; }

private:
    getsetup_t session_{};
    bool open_;
};

int fail_with(lua_State* state, DWORD code, const char* message, Failure failure = Failure::truth) {
    luna_set_last_error(code);
    return luna_error(state, message, failure);
}

bool is_true_word(std::string_view text) {
    for (const std::string_view word : {"true", "yes", "1", "enabled", "ok"})
        if (equals_nocase(text, word)) return true;
    return false;
}

int setup_get(lua_State* state) {
    const std::string path = luaL_checkstring(state, 1);
    luna_set_last_error(0);
    StoreSession session(GETSETUP_MODE_READONLY);
    if (!session)
        return fail_with(state, kNoSession,
                         "Cannot get the value from the setup: Unable to establish connection to the setup",
                         Failure::nil);
    char value[kValueLimit] = {};
    if (getsetup_getvalueA(session.get(), path.c_str(), value, sizeof value) != GETSETUP_OK)
        return fail_with(state, kNotFound, "Cannot get the value from the setup: Parameter not found", Failure::nil);
    char type[kTypeLimit] = {};
    const bool typed = getsetup_vgetvalueA(session.get(), (path + ".type").c_str(), type, sizeof type) == GETSETUP_OK;
    if (typed && equals_nocase(type, "integer")) {
        // The digits in front count, as long as they fit 32 bits.
        char* end = nullptr;
        errno = 0;
        const unsigned long long number = std::strtoull(value, &end, 10);
        if (end != value && errno == 0 && number <= 0xFFFFFFFFull && value[0] != '-') {
            lua_pushnumber(state, static_cast<lua_Number>(number));
            return 1;
        }
    } else if (typed && equals_nocase(type, "bool")) {
        lua_pushboolean(state, is_true_word(value));
        return 1;
    }
    lua_pushstring(state, value);
    return 1;
}

// One change in one transaction; the prefix names the call in its messages.
template <class Change> int change(lua_State* state, const std::string& prefix, bool says_establish,
                                   Change&& make_change, Failure failure = Failure::truth) {
    luna_set_last_error(0);
    StoreSession session(GETSETUP_MODE_READWRITE);
    if (!session) {
        const std::string message = says_establish ? prefix + ": Unable to establish connection to the setup"
                                                   : prefix + ": Unable to get a transaction ID";
        return fail_with(state, says_establish ? kNoSession : kTransaction, message.c_str(), failure);
    }
    if (getsetup_transaction_start(session.get()) != GETSETUP_OK) {
        const std::string message =
            prefix + (says_establish ? ": Unable to get transaction ID" : ": Unable to get a transaction ID");
        return fail_with(state, kTransaction, message.c_str(), failure);
    }
    if (!make_change(session.get())) return fail_with(state, kRefused, prefix.c_str(), failure);
    if (getsetup_transaction_commit(session.get()) != GETSETUP_OK)
        return fail_with(state, kTransaction, (prefix + ": Unable to commit the transaction").c_str(), failure);
    return -1;
}

int setup_set(lua_State* state) {
    const std::string path = luaL_checkstring(state, 1), value = luaL_checkstring(state, 2);
    const int failed = change(state, "Cannot set the value in the setup", false, [&](getsetup_t* session) {
        return getsetup_setvalueA(session, path.c_str(), value.c_str()) == GETSETUP_OK;
    });
    return failed >= 0 ? failed : luna_success(state);
}

int setup_newinstance(lua_State* state) {
    const std::string path = luaL_checkstring(state, 1);
    int number = -1;
    const int failed = change(
        state, "Cannot create a new instance", true,
        [&](getsetup_t* session) { return getsetup_newinstance(session, path.c_str(), &number) == GETSETUP_OK; },
        Failure::nil);
    if (failed >= 0) return failed;
    if (number < 0)
        return fail_with(state, kBadNumber, "Cannot create a new instance: Invalid number of the new instance",
                         Failure::nil);
    lua_pushnumber(state, number);
    return 1;
}

int setup_delinstance(lua_State* state) {
    const std::string path = luaL_checkstring(state, 1);
    const int failed = change(state, "Cannot delete the instance", true, [&](getsetup_t* session) {
        return getsetup_delinstance(session, path.c_str()) == GETSETUP_OK;
    });
    return failed >= 0 ? failed : luna_success(state);
}

int setup_numinstances(lua_State* state) {
    const std::string path = luaL_checkstring(state, 1);
    luna_set_last_error(0);
    StoreSession session(GETSETUP_MODE_READONLY);
    if (!session)
        return fail_with(state, kNoSession,
                         "Cannot get instance number of the template: Unable to establish connection to the setup",
                         Failure::nil);
    int count = -1;
    if (getsetup_numinstancesA(session.get(), path.c_str(), &count) != GETSETUP_OK)
        return fail_with(state, kNotFound, "Cannot get instance number of the template: Template is not found",
                         Failure::nil);
    if (count < 0)
        return fail_with(state, kBadNumber, "Cannot get instance number of the template: Invalid instance number",
                         Failure::nil);
    lua_pushnumber(state, count);
    return 1;
}

int setup_getinstancenr(lua_State* state) {
    const std::string path = luaL_checkstring(state, 1), uuid = luaL_checkstring(state, 2);
    luna_set_last_error(0);
    StoreSession session(GETSETUP_MODE_READONLY);
    if (!session)
        return fail_with(state, kNoSession,
                         "Cannot get the instance number: Unable to establish connection to the setup", Failure::nil);
    int number = -1;
    if (getsetup_getinstancenr(session.get(), path.c_str(), uuid.c_str(), &number) != GETSETUP_OK)
        return fail_with(state, kNotFound, "Cannot get the instance number: The parameter is not found", Failure::nil);
    if (number < 0)
        return fail_with(state, kBadNumber, "Cannot get the instance number: The value is invalid", Failure::nil);
    lua_pushnumber(state, number);
    return 1;
}

// Appends the fragment; on failure the target is cut back to what it was.
bool append_fragment(const std::wstring& fragment, const std::wstring& target) {
    const std::optional<std::string> content = read_file(fragment);
    if (!content) return false;
    const UniqueHandle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || !SetFilePointerEx(file.get(), {}, nullptr, FILE_END)) return false;
    if (write_all(file.get(), *content) && FlushFileBuffers(file.get())) return true;
    const DWORD error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN);
    SetEndOfFile(file.get());
    SetLastError(error);
    return false;
}

bool cut_back(const std::wstring& target, ULONGLONG size) {
    const UniqueHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    return file && SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()) &&
           FlushFileBuffers(file.get());
}

std::optional<ULONGLONG> size_of(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The compiler reads the definition file and writes its compiled form into the temporary folder.
bool compile_definitions() {
    const std::wstring compiler = path_of(L"defcompile_exe");
    if (!is_file(compiler)) return true;
    const std::wstring definitions = path_of(L"setup_def");
    const std::wstring compiled = join_path(path_of(L"c_temp_folder"), L"setup.def");
    const std::wstring command = command_line(compiler, {definitions, compiled});
    if (luna_exec(to_ansi(command), true) != 0) return false;
    bool pending = false;
    return fs_move_path(to_ansi(compiled), to_ansi(definitions), pending) == 0;
}

int setup_merge(lua_State* state) {
    const std::wstring fragment = from_ansi(luaL_checkstring(state, 1));
    const std::wstring target = lua_isstring(state, 2) ? from_ansi(lua_tostring(state, 2)) : path_of(L"setup_def");
    luna_set_last_error(0);

    const int store = winsys_get_process_by_nameA("cfgstored.exe");
    const bool ended = store > 0 && winsys_terminate_process(static_cast<DWORD>(store)) == 0;

    const std::wstring definitions = path_of(L"setup_def");
    const std::optional<ULONGLONG> old_size = size_of(target);
    const std::optional<std::string> old_definitions = read_file(definitions);
    bool failed = !append_fragment(fragment, target);
    if (failed) {
        luna_set_last_error(GetLastError());
    } else if (!compile_definitions()) {
        failed = true;
        // A fragment that does not compile leaves the definitions as they were.
        if (old_size) cut_back(target, *old_size);
        if (old_definitions && !equals_nocase(target, definitions)) (void)replace_file(definitions, *old_definitions);
    }
    if (ended) {
        int result = -1;
        for (int attempt = 0; attempt < kStartAttempts && result != 0; ++attempt) {
            Sleep(kStartPause);
            result = service_ctrlA("cfgstored", 1024);
        }
        if (result != 0) {
            failed = true;
            luna_set_last_error(GetLastError());
        }
    }
    lua_pushboolean(state, failed);
    return 1;
}

constexpr luaL_Reg kModule[] = {
    {"get", setup_get},
    {"set", setup_set},
    {"numinstances", setup_numinstances},
    {"newinstance", setup_newinstance},
    {"delinstance", setup_delinstance},
    {"getinstancenr", setup_getinstancenr},
    {"merge", setup_merge},
    {nullptr, nullptr},
};

}  // namespace

void luna_open_setup(lua_State* state) {
    luaL_register(state, "setup", kModule);
    lua_pop(state, 1);
}

}  // namespace vemo::update
