// The handlers of the command table. Each reads its arguments, works on the locked tree and returns its reply.
#pragma once

#include "cfgstore/daemon/request.h"
#include "cfgstore/daemon/store.h"

namespace vemo::cfgstore {

struct Request {
    RequestReader& arguments;
    store_session& session;
    Layer layer;  // of the commands that exist once for each layer
};

// The refusal of a request for a class or parameter that the definitions lack. It is logged as well: the program
// that asked goes on without the setting, so the log is where a missing definition shows.
std::string undefined(std::string_view dotted, std::string_view reason);

// read_commands.cpp
std::string cmd_get(const Request& request);
std::string cmd_vget(const Request& request);
std::string cmd_numinstances(const Request& request);
std::string cmd_getinstancenr(const Request& request);

// list_commands.cpp
std::string cmd_vlist(const Request& request);
std::string cmd_shortvlist(const Request& request);
std::string cmd_activevlist(const Request& request);
std::string cmd_list(const Request& request);
std::string cmd_nodelist(const Request& request);
std::string cmd_superclasses(const Request& request);
std::string cmd_valuelist(const Request& request);

// change_commands.cpp
std::string cmd_tran(const Request& request);
std::string set_layer_value(const Request& request);
std::string reset_layer_value(const Request& request);
std::string new_layer_instance(const Request& request);
std::string cmd_delinstance(const Request& request);
std::string clean_up_layer(const Request& request);

}  // namespace vemo::cfgstore
