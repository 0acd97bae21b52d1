#include "cfgstore/client/actions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/boundary.h"
#include "base/files.h"
#include "cfgstore/client/exchange.h"
#include "cfgstore/client/session.h"
#include "cfgstore/client/uio.h"

using namespace vemo;
using cfg::Layer;
using cfg::Session;
using cfg::Status;
using cfg::Transaction;

namespace {

// Positions on the command line.
constexpr int kPath = 2;
constexpr int kValue = 3;

int report(int result, const getsetup_t* session = nullptr, const char* step = "") {
    std::fprintf(stderr, "Error: %s%s.\n", step, error_to_string(session, result));
    return result;
}

// `read` gives a Reading of the text to print; `last` is the position of the last argument that it needs.
template <class Read> int print_reading(int argc, char** argv, int last, const char* line_end, Read read) {
    if (argc <= last) return report(GETSETUP_ERR_CLASSPATH);
    return guarded(GETSETUP_ERR_SYSTEM, [&] {
        Session store;
        if (!store) return report(GETSETUP_ERR_CONNECT);
        const cfg::Reading<std::string> text = read(store);
        if (text) {
            std::printf("%s%s", text->c_str(), line_end);
        } else if (text.code() == GETSETUP_ERR_CLASS) {
            std::fprintf(stderr, "Error: Unknown class: %s.\n", argv[kPath]);
        } else {
            report(text.code(), store.record());
        }
        return text.code();
    });
}

std::string decimal(int number) { return std::to_string(number); }

cfg::Reading<std::string> read_as_user_sees_it(Session& store, const std::string& path) {
    const auto preset = store.attribute(path + ".defaultvalue");
    auto value = store.get(path);
    if (preset && value && *value != *preset) return value;
    const std::string language = store.get("userinterface.language").value_or("en_us");
    // The translated path has room for 32 characters after the class path; a longer language is cut there.
    std::string translated_path = path + ".value[" + language + "]";
    translated_path.resize(std::min(translated_path.size(), path.size() + 32));
    const auto translated = store.attribute(translated_path);
    return translated ? translated : store.get(path);
}

int print_names(int argc, char** argv, int (*list)(getsetup_t*, const char*, char*, int)) {
    Session store;
    if (!store) return report(GETSETUP_ERR_CONNECT);
    char text[GETSETUP_REPLY_SIZE + 1] = "";
    const int result = list(store.record(), argc > kPath ? argv[kPath] : nullptr, text, sizeof text);
    std::fprintf(result == GETSETUP_OK ? stdout : stderr, "%s\n", text);
    return result;
}

enum class OnFailure { abort, leave };

// `change` gives a client result.
template <class Change> int transact(OnFailure on_failure, Change change) {
    return guarded(GETSETUP_ERR_SYSTEM, [&]() -> int {
        Transaction store;
        if (!store.opened()) return report(GETSETUP_ERR_CONNECT);
        if (!store) return report(store.started().code(), store.record(), "cannot start transaction: ");
        if (const int result = change(store)) {
            report(result, store.record(), on_failure == OnFailure::abort ? "cannot set value: " : "");
            if (on_failure == OnFailure::abort) store.discard();
            return result;
        }
        const Status status = store.commit();
        return status ? GETSETUP_OK : report(status.code(), store.record(), "cannot commit transaction: ");
    });
}

int set_value(Layer layer, const char* path, const char* value) {
    return transact(OnFailure::abort, [&](Transaction& store) { return store.set(path, value, layer).code(); });
}

int check_path_and_value(int argc) {
    if (argc <= kPath) return report(GETSETUP_ERR_CLASSPATH);
    return argc <= kValue ? report(GETSETUP_ERR_VALUE) : GETSETUP_OK;
}

int set_from_argument(Layer layer, int argc, char** argv) {
    if (const int result = check_path_and_value(argc)) return result;
    return set_value(layer, argv[kPath], argv[kValue]);
}

// Says why when it gives nothing.
std::optional<std::string> read_value_file(const char* name) {
    constexpr int kSizeLimit = 8092;
    struct _stat status {};
    if (_stat(name, &status) != 0) {
        std::fprintf(stderr, "Error: cannot access file '%s'.\n", name);
    } else if ((status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fprintf(stderr, "File '%s; is not a regular file.\n", name);
    } else if (status.st_size >= kSizeLimit) {
        std::fprintf(stderr, "Length of parameter value is too big (%d)\n", static_cast<int>(status.st_size));
    } else if (auto content = read_file(from_ansi(name))) {
        return content;
    } else {
        std::fprintf(stderr, "Error: cannot open file '%s'.\n", name);
    }
    return std::nullopt;
}

int add_instance(Layer layer, int argc, char** argv) {
    if (argc <= kPath) return report(GETSETUP_ERR_CLASSPATH);
    return transact(OnFailure::leave, [&](Transaction& store) {
        const cfg::Reading<int> number = store.new_instance(argv[kPath], layer);
        if (number) std::printf("%d\n", *number);
        return number.code();
    });
}

int clean_up(int (*call)(getsetup_t*)) {
    return transact(OnFailure::abort, [&](Transaction& store) { return call(store.record()); });
}

// Some list replies have no end mark; the "exit" makes the daemon end them by closing. A refusal is printed, not
// returned: the reply as it came is the whole outcome.
int print_raw_reply(const char* word, const char* path) {
    Session store;
    if (!store) return report(GETSETUP_ERR_CONNECT);
    if (path && !cfg::is_request_word(path)) return report(GETSETUP_ERR_CLASSPATH);
    uio_t* stream = store.record()->stream;
    const int queued = uio_put_string_chain(stream, word, path ? " " : "", path ? path : "", nullptr);
    if (queued != 0 || !cfg::send_text(stream, "\nexit\n")) return GETSETUP_ERR_SYSTEM;

    const bool accepted = getsetup_get_response_type(store.record()) == 0;
    FILE* output = accepted ? stdout : stderr;
    if (!accepted) std::fputs("Error: ", output);
    for (int byte = uio_get_byte(stream); byte >= 0; byte = uio_get_byte(stream)) std::fputc(byte, output);
    std::fputc('\n', output);
    return GETSETUP_OK;
}

}  // namespace

int get_action(int argc, char** argv) {
    return print_reading(argc, argv, kPath, "\n", [&](Session& store) { return store.get(argv[kPath]); });
}
int nget_action(int argc, char** argv) {
    return print_reading(argc, argv, kPath, "", [&](Session& store) { return store.get(argv[kPath]); });
}
int vget_action(int argc, char** argv) {
    return print_reading(argc, argv, kPath, "\n", [&](Session& store) { return store.attribute(argv[kPath]); });
}
int getlangvalue_action(int argc, char** argv) {
    return print_reading(argc, argv, kPath, "\n",
                         [&](Session& store) { return read_as_user_sees_it(store, argv[kPath]); });
}
int numinstances_action(int argc, char** argv) {
    return print_reading(argc, argv, kPath, "\n",
                         [&](Session& store) { return store.count(argv[kPath]).map(decimal); });
}
int getinstancenr_action(int argc, char** argv) {
    return print_reading(argc, argv, kValue, "\n",
                         [&](Session& store) { return store.instance_number(argv[kPath], argv[kValue]).map(decimal); });
}
int superclasses_action(int argc, char** argv) { return print_names(argc, argv, getsetup_superclasses); }
int nodelist_action(int argc, char** argv) { return print_names(argc, argv, getsetup_nodelist); }

int setparam_action(int argc, char** argv) { return set_from_argument(Layer::local, argc, argv); }
int setuserparam_action(int argc, char** argv) { return set_from_argument(Layer::user, argc, argv); }
int setusergroupparam_action(int argc, char** argv) { return set_from_argument(Layer::usergroup, argc, argv); }
int setusergroupvalue_action(int argc, char** argv) { return set_from_argument(Layer::usergroup, argc, argv); }
int setparamfromfile_action(int argc, char** argv) {
    if (const int result = check_path_and_value(argc)) return result;
    return guarded(GETSETUP_ERR_SYSTEM, [&]() -> int {
        const std::optional<std::string> value = read_value_file(argv[kValue]);
        return value ? set_value(Layer::local, argv[kPath], value->c_str()) : GETSETUP_ERR_SYSTEM;
    });
}

int newinstance_action(int argc, char** argv) { return add_instance(Layer::local, argc, argv); }
int newuserinstance_action(int argc, char** argv) { return add_instance(Layer::user, argc, argv); }
int newusergroupinstance_action(int argc, char** argv) { return add_instance(Layer::usergroup, argc, argv); }
int delinstance_action(int argc, char** argv) {
    if (argc <= kPath) return report(GETSETUP_ERR_CLASSPATH);
    return transact(OnFailure::leave, [&](Transaction& store) { return store.delete_instance(argv[kPath]).code(); });
}

int resetvalue(int layer, int argc, char** argv) {
    if (argc <= kPath) return report(GETSETUP_ERR_CLASSPATH);
    const Layer chosen = layer >= 1 && layer <= 3 ? static_cast<Layer>(layer) : Layer::local;
    return transact(OnFailure::leave, [&](Transaction& store) { return store.reset(argv[kPath], chosen).code(); });
}
int resetvalue_action(int argc, char** argv) { return resetvalue(0, argc, argv); }
int resetgroupvalue_action(int argc, char** argv) { return resetvalue(1, argc, argv); }
int resetuservalue_action(int argc, char** argv) { return resetvalue(2, argc, argv); }
int resetusergroupvalue_action(int argc, char** argv) { return resetvalue(3, argc, argv); }

int usercleanup_action(int /*argc*/, char** /*argv*/) { return clean_up(getsetup_sessioncleanup); }
int usergroupcleanup_action(int /*argc*/, char** /*argv*/) { return clean_up(getsetup_usergroupcleanup); }

int list_action(int argc, char** argv) { return print_raw_reply("list", argc > kPath ? argv[kPath] : nullptr); }
int list_children_action(int argc, char** argv) {
    return print_raw_reply("flist", argc > kPath ? argv[kPath] : nullptr);
}
int vlist_action(int argc, char** /*argv*/) {
    return argc == kPath ? print_raw_reply("vlist", nullptr) : GETSETUP_ERR_CONNECT;
}
int activevlist_action(int argc, char** /*argv*/) {
    return argc == kPath ? print_raw_reply("activevlist", nullptr) : GETSETUP_ERR_CONNECT;
}
