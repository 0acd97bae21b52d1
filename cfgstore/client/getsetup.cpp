#include "cfgstore/client/getsetup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/boundary.h"
#include "cfgstore/client/exchange.h"
#include "cfgstore/client/icnet.h"
#include "cfgstore/client/uio.h"
#include "cfgstore/client/values.h"

using namespace vemo;
using cfg::exchange;
using cfg::is_request_word;

namespace {

constexpr int kReadWritePort = 7000;
constexpr int kReadOnlyPort = 7001;
constexpr size_t kLongestValue = 8190;

// The daemon reports itself running before its ports are open.
int connect_patiently(int port) {
    constexpr int kRetries = 100;
    constexpr DWORD kPauseMs = 100;
    int socket = getsetup_connect(port);
    for (int retry = 0; socket == -1 && retry < kRetries; ++retry) {
        Sleep(kPauseMs);
        socket = getsetup_connect(port);
    }
    return socket;
}

// A wide class path in the ANSI code page; empty, and so refused, when it does not fit.
class NarrowPath {
public:
    explicit NarrowPath(const wchar_t* path) {
        if (!path || !WideCharToMultiByte(CP_ACP, 0, path, -1, text_, sizeof text_, nullptr, nullptr)) text_[0] = '\0';
    }
    [[nodiscard]] const char* get() const { return text_; }

private:
    char text_[512];
};

int ask(getsetup_t* session, const char* word, const char* path, int result_when_unsent = GETSETUP_ERR_SYSTEM) {
    return is_request_word(path) ? exchange(session, {word, " ", path}, result_when_unsent) : GETSETUP_ERR_CLASSPATH;
}

int getsetup_unescape_value(std::string_view wire, char* destination, int size) {
    if (size <= 0 || wire.size() > static_cast<size_t>(size)) return GETSETUP_ERR_SYSTEM;
    const std::string plain = cfg::unescape_value(wire);
    const size_t length = plain.copy(destination, size - 1);
    destination[length] = '\0';
    return length == plain.size() ? GETSETUP_OK : -1;
}

int read_narrow(getsetup_t* session, const char* word, const char* path, char* destination, int size) {
    if (const int result = ask(session, word, path)) return result;
    return guarded(GETSETUP_ERR_SYSTEM, [&] { return getsetup_unescape_value(session->reply, destination, size); });
}

int read_wide(getsetup_t* session, const char* word, const wchar_t* path, wchar_t* destination, int size,
              int result_when_unsent) {
    if (const int result = ask(session, word, NarrowPath(path).get(), result_when_unsent)) return result;
    return guarded(GETSETUP_ERR_SYSTEM, [&]() -> int {
        const int capacity = size / static_cast<int>(sizeof(wchar_t));
        char utf8[GETSETUP_REPLY_SIZE];
        if (const int result = getsetup_unescape_value(session->reply, utf8, capacity)) return result;
        // Measured first, so that a failure leaves the destination alone.
        if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0)) return GETSETUP_ERR_SYSTEM;
        return MultiByteToWideChar(CP_UTF8, 0, utf8, -1, destination, capacity) ? GETSETUP_OK : GETSETUP_ERR_SYSTEM;
    });
}

// Takes the number of a successful reply; the result is then the conversion's error number.
int take_number(int result, const getsetup_t* session, int* number) {
    if (result != GETSETUP_OK) return result;
    errno = 0;
    const long value = std::strtol(session->reply, nullptr, 10);
    *number = errno == 0 ? static_cast<int>(value) : 0;
    return errno;
}

int read_list(getsetup_t* session, const char* word, const char* path, char* destination, int size) {
    if (!path || !*path) return cfg::exchange_list(session, {word}, destination, size);
    if (!is_request_word(path)) return GETSETUP_ERR_CLASSPATH;
    return cfg::exchange_list(session, {word, " ", path}, destination, size);
}

bool in_transaction(const getsetup_t* session) { return session && session->transaction_id; }

void forget_transaction(getsetup_t& session) { std::free(std::exchange(session.transaction_id, nullptr)); }

int send_with_id(getsetup_t* session, const char* words) {
    if (!in_transaction(session)) return GETSETUP_ERR_TRANSACTION;
    return exchange(session, {words, " ", session->transaction_id});
}

int end_transaction(getsetup_t* session, const char* words) {
    const int result = send_with_id(session, words);
    if (result == GETSETUP_OK) forget_transaction(*session);
    return result;
}

int check_change(const getsetup_t* session, const char* path) {
    if (!in_transaction(session)) return GETSETUP_ERR_TRANSACTION;
    return is_request_word(path) ? GETSETUP_OK : GETSETUP_ERR_CLASSPATH;
}

int set_value(getsetup_t* session, const char* word, const char* path, const char* value) {
    if (const int result = check_change(session, path)) return result;
    if (!value) return GETSETUP_ERR_VALUE;
    return guarded(GETSETUP_ERR_SYSTEM, [&]() -> int {
        const std::string wire = cfg::escape_value(value);
        if (wire.size() > kLongestValue) return GETSETUP_ERR_VALUE;
        return exchange(session, {word, " ", path, " <", wire, "> ", session->transaction_id});
    });
}

int set_value(getsetup_t* session, const char* word, const char* path, const wchar_t* value) {
    if (const int result = check_change(session, path)) return result;
    if (!value) return GETSETUP_ERR_VALUE;
    char utf8[kLongestValue + 1];
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value, -1, utf8, sizeof utf8, nullptr, nullptr)) {
        return set_value(session, word, path, utf8);
    }
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? GETSETUP_ERR_VALUE : GETSETUP_ERR_SYSTEM;
}

int reset_value(getsetup_t* session, const char* word, const char* path) {
    if (const int result = check_change(session, path)) return result;
    return exchange(session, {word, " ", path, " ", session->transaction_id});
}

int change_instance(getsetup_t* session, const char* word, const char* path) {
    if (const int result = check_change(session, path)) return result;
    return exchange(session, {word, " <", path, "> ", session->transaction_id});
}

int new_instance(getsetup_t* session, const char* word, const char* path, int* number) {
    const int result = take_number(change_instance(session, word, path), session, number);
    return result == ERANGE ? GETSETUP_ERR_SERVER : result;
}

}  // namespace

int getsetup_connect(int port) { return icnet_open_client_port(nullptr, port); }

int getsetup_open(getsetup_t* session, int mode) {
    *session = {};
    session->mode = mode;
    const int socket = connect_patiently(mode == GETSETUP_MODE_READONLY ? kReadOnlyPort : kReadWritePort);
    if (socket == -1) return GETSETUP_ERR_CONNECT;
    // The tail of a request longer than the write buffer must not wait for a delayed acknowledgement.
    const BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    session->stream = uio_new_socket(socket, cfg::kReadAndWrite);
    if (session->stream) return GETSETUP_OK;
    closesocket(socket);
    return GETSETUP_ERR_SYSTEM;
}

int getsetup_close(getsetup_t* session) {
    if (!session || !session->stream) return GETSETUP_OK;
    forget_transaction(*session);
    const cfg::UniqueStream stream(std::exchange(session->stream, nullptr));
    return closesocket(stream->descriptor);
}

int getsetup_getvalueA(getsetup_t* session, const char* path, char* destination, int size) {
    return read_narrow(session, "get", path, destination, size);
}
int getsetup_vgetvalueA(getsetup_t* session, const char* path, char* destination, int size) {
    return read_narrow(session, "vget", path, destination, size);
}
int getsetup_getvalueW(getsetup_t* session, const wchar_t* path, wchar_t* destination, int size) {
    return read_wide(session, "get", path, destination, size, -1);
}
int getsetup_vgetvalueW(getsetup_t* session, const wchar_t* path, wchar_t* destination, int size) {
    return read_wide(session, "vget", path, destination, size, GETSETUP_ERR_SYSTEM);
}

int getsetup_numinstancesA(getsetup_t* session, const char* path, int* count) {
    return take_number(ask(session, "numinstances", path), session, count);
}
int getsetup_numinstancesW(getsetup_t* session, const wchar_t* path, int* count) {
    return getsetup_numinstancesA(session, NarrowPath(path).get(), count);
}
int getsetup_getinstancenr(getsetup_t* session, const char* path, const char* uuid, int* number) {
    if (!is_request_word(path) || !is_request_word(uuid)) return GETSETUP_ERR_CLASSPATH;
    return take_number(exchange(session, {"getinstancenr ", path, " ", uuid}), session, number);
}

int getsetup_superclasses(getsetup_t* session, const char* path, char* destination, int size) {
    return read_list(session, "superclasses", path, destination, size);
}
int getsetup_nodelist(getsetup_t* session, const char* path, char* destination, int size) {
    return read_list(session, "nodelist", path, destination, size);
}
int getsetup_valuelist(getsetup_t* session, const char* path, char* destination, int size) {
    return read_list(session, "valuelist", path, destination, size);
}

int getsetup_transaction_start(getsetup_t* session) {
    constexpr size_t kIdOffset = std::string_view("Transaction ID: ").size();
    constexpr size_t kLongestId = 24;
    if (session) forget_transaction(*session);
    if (const int result = exchange(session, {"tran start"})) return result;
    if (std::strlen(session->reply) <= kIdOffset) return GETSETUP_OK;
    session->reply[kIdOffset + kLongestId] = '\0';
    session->transaction_id = _strdup(session->reply + kIdOffset);
    return session->transaction_id ? GETSETUP_OK : GETSETUP_ERR_SYSTEM;
}
int getsetup_transaction_commit(getsetup_t* session) { return end_transaction(session, "tran commit"); }
int getsetup_transaction_abort(getsetup_t* session) { return end_transaction(session, "tran discard"); }

int getsetup_setvalueA(getsetup_t* session, const char* path, const char* value) {
    return set_value(session, "set", path, value);
}
int getsetup_setgroupvalueA(getsetup_t* session, const char* path, const char* value) {
    return set_value(session, "setgroupvalue", path, value);
}
int getsetup_setuservalueA(getsetup_t* session, const char* path, const char* value) {
    return set_value(session, "setuservalue", path, value);
}
int getsetup_setusergroupvalueA(getsetup_t* session, const char* path, const char* value) {
    return set_value(session, "setusergroupvalue", path, value);
}
int getsetup_setvalueW(getsetup_t* session, const wchar_t* path, const wchar_t* value) {
    return set_value(session, "set", NarrowPath(path).get(), value);
}
int getsetup_setgroupvalueW(getsetup_t* session, const char* path, const wchar_t* value) {
    return set_value(session, "setgroupvalue", path, value);
}
int getsetup_setuservalueW(getsetup_t* session, const char* path, const wchar_t* value) {
    return set_value(session, "setuservalue", path, value);
}
int getsetup_setusergroupvalueW(getsetup_t* session, const char* path, const wchar_t* value) {
    return set_value(session, "setusergroupvalue", path, value);
}

int getsetup_resetvalueA(getsetup_t* session, const char* path) { return reset_value(session, "resetvalue", path); }
int getsetup_resetgroupvalueA(getsetup_t* session, const char* path) {
    return reset_value(session, "resetgroupvalue", path);
}
int getsetup_resetuservalueA(getsetup_t* session, const char* path) {
    return reset_value(session, "resetuservalue", path);
}
int getsetup_resetusergroupvalueA(getsetup_t* session, const char* path) {
    return reset_value(session, "resetusergroupvalue", path);
}
int getsetup_resetvalueW(getsetup_t* session, const wchar_t* path) {
    return getsetup_resetvalueA(session, NarrowPath(path).get());
}
int getsetup_resetgroupvalueW(getsetup_t* session, const wchar_t* path) {
    return getsetup_resetgroupvalueA(session, NarrowPath(path).get());
}
int getsetup_resetuservalueW(getsetup_t* session, const wchar_t* path) {
    return getsetup_resetuservalueA(session, NarrowPath(path).get());
}
int getsetup_resetusergroupvalueW(getsetup_t* session, const wchar_t* path) {
    return getsetup_resetusergroupvalueA(session, NarrowPath(path).get());
}

int getsetup_newinstance(getsetup_t* session, const char* path, int* number) {
    return new_instance(session, "newinstance", path, number);
}
int getsetup_newgroupinstance(getsetup_t* session, const char* path, int* number) {
    return new_instance(session, "newgroupinstance", path, number);
}
int getsetup_newuserinstance(getsetup_t* session, const char* path, int* number) {
    return new_instance(session, "newuserinstance", path, number);
}
int getsetup_newusergroupinstance(getsetup_t* session, const char* path, int* number) {
    return new_instance(session, "newusergroupinstance", path, number);
}
int getsetup_delinstance(getsetup_t* session, const char* path) {
    return change_instance(session, "delinstance", path);
}

int getsetup_groupsettings_cleanup(getsetup_t* session) { return send_with_id(session, "groupsettingscleanup"); }
int getsetup_sessioncleanup(getsetup_t* session) { return send_with_id(session, "usersettingscleanup"); }
int getsetup_usergroupcleanup(getsetup_t* session) { return send_with_id(session, "usergroupcleanup"); }
