#include "cfgstore/daemon/dispatch.h"

#include <algorithm>

#include "base/text.h"
#include "cfgstore/daemon/commands.h"
#include "cfgstore/daemon/commit.h"
#include "cfgstore/tree/error_log.h"

namespace vemo::cfgstore {
namespace {

enum class Arguments { words, bracketed };

struct StoreCommand {
    std::string_view word;
    Access access;
    std::string (*handler)(const Request&);  // null ends the connection
    Layer layer = Layer::local;
    Arguments arguments = Arguments::words;
};

std::string cmd_help(const Request& request);

// clang-format off
constexpr StoreCommand kCommands[] = {
    {"get",                  Access::read,   cmd_get},
    {"exit",                 Access::read,   nullptr},
    {"numinstances",         Access::read,   cmd_numinstances},
    {"superclasses",         Access::read,   cmd_superclasses},
    {"vget",                 Access::read,   cmd_vget},
    {"tran",                 Access::change, cmd_tran},
    {"set",                  Access::change, set_layer_value,    Layer::local,     Arguments::bracketed},
    {"setgroupvalue",        Access::change, set_layer_value,    Layer::group,     Arguments::bracketed},
    {"setsessionvalue",      Access::change, set_layer_value,    Layer::user,      Arguments::bracketed},
    {"setuservalue",         Access::change, set_layer_value,    Layer::user,      Arguments::bracketed},
    {"setusergroupvalue",    Access::change, set_layer_value,    Layer::usergroup, Arguments::bracketed},
    {"newinstance",          Access::change, new_layer_instance, Layer::local,     Arguments::bracketed},
    {"newgroupinstance",     Access::change, new_layer_instance, Layer::group,     Arguments::bracketed},
    {"newsessioninstance",   Access::change, new_layer_instance, Layer::user,      Arguments::bracketed},
    {"newuserinstance",      Access::change, new_layer_instance, Layer::user,      Arguments::bracketed},
    {"newusergroupinstance", Access::change, new_layer_instance, Layer::usergroup, Arguments::bracketed},
    {"getinstancenr",        Access::read,   cmd_getinstancenr},
    {"delinstance",          Access::change, cmd_delinstance,    Layer::local,     Arguments::bracketed},
    {"vlist",                Access::read,   cmd_vlist},
    {"shortvlist",           Access::read,   cmd_shortvlist},
    {"list",                 Access::read,   cmd_list},
    {"nodelist",             Access::read,   cmd_nodelist},
    {"valuelist",            Access::read,   cmd_valuelist},
    {"usersettingscleanup",  Access::change, clean_up_layer,     Layer::user},
    {"usergroupcleanup",     Access::change, clean_up_layer,     Layer::usergroup},
    {"resetvalue",           Access::change, reset_layer_value,  Layer::local},
    {"resetgroupvalue",      Access::change, reset_layer_value,  Layer::group},
    {"resetuservalue",       Access::change, reset_layer_value,  Layer::user},
    {"resetusergroupvalue",  Access::change, reset_layer_value,  Layer::usergroup},
    {"groupsettingscleanup", Access::change, clean_up_layer,     Layer::group},
    {"activevlist",          Access::read,   cmd_activevlist},
    {"help",                 Access::read,   cmd_help},
};
// clang-format on

std::string cmd_help(const Request&) {
    std::string reply = "Known commands:\n";
    for (const StoreCommand& command : kCommands) reply.append("\t").append(command.word).append("\n");
    return reply;
}

const StoreCommand* find_command(std::string_view word) {
    const auto found = std::ranges::find_if(
        kCommands, [word](const StoreCommand& command) { return equals_nocase(command.word, word); });
    return found == std::end(kCommands) ? nullptr : found;
}

std::string answer(const StoreCommand& command, RequestReader& reader, store_session& session) {
    if (command.arguments == Arguments::bracketed) reader.expect_brackets();
    if (command.access == Access::change && session.access == Access::read) {
        return nak("Read only connection to setup daemon");
    }
    try {
        return command.handler({reader, session, command.layer});
    } catch (const Refusal& refusal) {
        return nak(refusal.reason);
    }
}

void serve_requests(Connection& connection, store_session& session) {
    RequestReader reader(connection);
    while (const auto word = reader.read_command()) {
        const StoreCommand* command = find_command(*word);
        if (command && !command->handler) return;
        const std::string reply = command ? answer(*command, reader, session) : nak("Invalid command");
        reader.skip_rest_of_line();
        if (!connection.send(reply)) return;
    }
}

}  // namespace

void dispatch_connection(Connection& connection, Store& store, Access access) {
    store_session session{store, access, {}};
    try {
        serve_requests(connection, session);
    } catch (const StoreClosed&) {
        return;
    } catch (const std::bad_alloc&) {
        log_error("Error: Not enough memory.\n");
    }
    if (!session.transaction_id.empty()) drop_pending_values(store.lock().tree);
}

}  // namespace vemo::cfgstore
