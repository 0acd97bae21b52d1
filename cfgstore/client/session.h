// The setup store for C++ programs; works with the DLL and the static build alike.
//
//     cfg::Session store;
//     const std::wstring home = store.get(L"browser.homepage").value_or(L"about:blank");
//     const bool dhcp = store.get_bool("network.interfaces.ethernet.device0.usedhcp").value_or(true);
//
//     cfg::Transaction change;
//     if (change.set("userinterface.language", "de_DE") && change.commit()) ...
//
// A narrow path reads UTF-8 text, a wide path wide text. While a Transaction lives no other one is served: keep it
// short. A Session reads beside it, but only what has been committed; the Transaction's new instances show through
// the Transaction alone.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/encoding.h"
#include "cfgstore/client/getsetup.h"
#include "cfgstore/client/values.h"

namespace vemo::cfg {

// The outcome of a request: true on success.
class Status {
public:
    explicit Status(int code = GETSETUP_OK) : code_(code) {}
    explicit operator bool() const { return code_ == GETSETUP_OK; }
    [[nodiscard]] int code() const { return code_; }

private:
    int code_;
};

// A value, or the reason why there is none.
template <class T> class Reading : public std::optional<T> {
public:
    explicit Reading(T value) : std::optional<T>(std::move(value)) {}
    Reading(int code, bool absent) : code_(code), absent_(absent) {}

    // The store answered that it has no such value.
    [[nodiscard]] bool absent() const { return absent_; }
    // The store could not be asked, or refused the request.
    [[nodiscard]] bool failed() const { return !this->has_value() && !absent_; }
    // The client result, GETSETUP_OK with a value.
    [[nodiscard]] int code() const { return code_; }

    template <class Convert> [[nodiscard]] auto map(Convert convert) const -> Reading<decltype(convert(**this))> {
        using Result = Reading<decltype(convert(**this))>;
        return this->has_value() ? Result(convert(**this)) : Result(code_, absent_);
    }

private:
    int code_ = GETSETUP_OK;
    bool absent_ = false;
};

// A class path, given as narrow or wide text.
class Path {
public:
    Path(const char* text) : text_(text) {}
    Path(std::string text) : text_(std::move(text)) {}
    Path(const wchar_t* text) : text_(to_utf8(text)) {}
    Path(const std::wstring& text) : text_(to_utf8(text)) {}
    [[nodiscard]] const char* c_str() const { return text_.c_str(); }

private:
    std::string text_;
};

// A read-only session. One that could not be opened is false, and every reading from it has failed.
class Session {
public:
    Session() : Session(GETSETUP_MODE_READONLY) {}
    explicit Session(int mode) : opened_(getsetup_open(&record_, mode)) {}
    ~Session() { close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    explicit operator bool() const { return record_.stream != nullptr; }
    [[nodiscard]] Status opened() const { return opened_; }
    void close() { getsetup_close(&record_); }

    // The effective value of a parameter.
    Reading<std::string> get(const std::string& path) { return read(getsetup_getvalueA, path.c_str()); }
    Reading<std::wstring> get(const std::wstring& path) { return read(getsetup_getvalueW, path.c_str()); }

    // True for "true", "yes", "1" and the store's other true words, in any case.
    Reading<bool> get_bool(const Path& path) {
        return get(path.c_str()).map([](const std::string& text) { return is_true_word(text); });
    }
    // The value's leading decimal number, 0 when it has none.
    Reading<int> get_int(const Path& path) {
        return get(path.c_str()).map([](const std::string& text) {
            return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
        });
    }

    // An attribute or a single layer, named by the path's last component: "a.b.range", "a.b.groupvalue".
    Reading<std::string> attribute(const std::string& path) { return read(getsetup_vgetvalueA, path.c_str()); }
    Reading<std::wstring> attribute(const std::wstring& path) { return read(getsetup_vgetvalueW, path.c_str()); }

    // The user's language, such as "de_DE"; "en_US" when it cannot be read.
    std::string language() { return get("userinterface.language").value_or("en_US"); }

    // The attribute `name` of a class in the given language, else in English.
    Reading<std::wstring> translated(const Path& path, const Path& language, std::string_view name = "displayname") {
        const std::string stem = path.c_str() + ("." + std::string(name)) + "[";
        Reading<std::wstring> text = attribute(from_utf8(stem + language.c_str() + "]"));
        return text ? text : attribute(from_utf8(stem + "en_US]"));
    }
    // The display name of a class in the user's language, else in English.
    Reading<std::wstring> translated(const Path& path) { return translated(path, language()); }

    // The number of instances of a template class, whose path ends in "%".
    Reading<int> count(const Path& path) {
        int number = 0;
        const int code = getsetup_numinstancesA(&record_, path.c_str(), &number);
        return reading(code, number);
    }
    // The number of the template's instance that has this uuid.
    Reading<int> instance_number(const Path& path, const std::string& uuid) {
        int number = 0;
        const int code = getsetup_getinstancenr(&record_, path.c_str(), uuid.c_str(), &number);
        return reading(code, number);
    }

    // The text of a client result; ask before the next request.
    [[nodiscard]] std::string describe(int code) const { return error_to_string(&record_, code); }

    // For the C calls.
    getsetup_t* record() { return &record_; }

protected:
    template <class T> [[nodiscard]] Reading<T> reading(int code, T value) const {
        return code == GETSETUP_OK ? Reading<T>(std::move(value)) : Reading<T>(code, means_absent(code));
    }

private:
    [[nodiscard]] bool means_absent(int code) const {
        if (code != GETSETUP_ERR_SERVER) return code == GETSETUP_ERR_NOVALUE || code == GETSETUP_ERR_CLASS;
        const std::string_view refusal = record_.reply;
        return refusal == "No value available" || refusal == "Unknown UUID" || refusal == "Template class not found";
    }

    template <class Char>
    Reading<std::basic_string<Char>> read(int (*call)(getsetup_t*, const Char*, Char*, int), const Char* path) {
        Char text[GETSETUP_REPLY_SIZE];
        text[0] = 0;
        const int code = call(&record_, path, text, sizeof text);
        return reading(code, std::basic_string<Char>(text));
    }

    getsetup_t record_{};
    Status opened_;
};

// A read-write session with a transaction started. Changes that are not committed are dropped with it.
class Transaction : public Session {
public:
    Transaction() : Session(GETSETUP_MODE_READWRITE), started_(opened() ? start() : opened()) {}

    // False when the store could not be reached (see opened()) or refused the transaction.
    explicit operator bool() const { return static_cast<bool>(started_); }
    [[nodiscard]] Status started() const { return started_; }

    Status set(const Path& path, const std::string& value, Layer layer = Layer::local) {
        return Status(calls(layer).set(record(), path.c_str(), value.c_str()));
    }
    Status set(const Path& path, const std::wstring& value) {
        return Status(getsetup_setvalueW(record(), from_utf8(path.c_str()).c_str(), value.c_str()));
    }
    Status set_bool(const Path& path, bool value) { return set(path, value ? "true" : "false"); }
    Status set_int(const Path& path, int value) { return set(path, std::to_string(value)); }
    Status reset(const Path& path, Layer layer = Layer::local) {
        return Status(calls(layer).reset(record(), path.c_str()));
    }

    // Adds an instance to a template class and gives its number.
    Reading<int> new_instance(const Path& path, Layer layer = Layer::local) {
        int number = 0;
        const int code = calls(layer).new_instance(record(), path.c_str(), &number);
        return reading(code, number);
    }
    Status delete_instance(const Path& path) { return Status(getsetup_delinstance(record(), path.c_str())); }

    // Commits and closes the session, so that the store is free for the programs that apply the change.
    [[nodiscard]] Status commit() {
        const Status status = commit_and_stay();
        close();
        return status;
    }

    // For several transactions on one connection.
    [[nodiscard]] Status commit_and_stay() { return Status(getsetup_transaction_commit(record())); }
    Status discard() { return Status(getsetup_transaction_abort(record())); }
    [[nodiscard]] Status start() { return Status(getsetup_transaction_start(record())); }

private:
    struct LayerCalls {
        int (*set)(getsetup_t*, const char*, const char*);
        int (*reset)(getsetup_t*, const char*);
        int (*new_instance)(getsetup_t*, const char*, int*);
    };

    static const LayerCalls& calls(Layer layer) {
        static const LayerCalls kCalls[] = {
            {getsetup_setvalueA, getsetup_resetvalueA, getsetup_newinstance},
            {getsetup_setgroupvalueA, getsetup_resetgroupvalueA, getsetup_newgroupinstance},
            {getsetup_setuservalueA, getsetup_resetuservalueA, getsetup_newuserinstance},
            {getsetup_setusergroupvalueA, getsetup_resetusergroupvalueA, getsetup_newusergroupinstance},
        };
        return kCalls[static_cast<int>(layer)];
    }

    Status started_;
};

}  // namespace vemo::cfg
