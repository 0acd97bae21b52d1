#include "agent/cli/send.h"

#include <getopt.h>

#include <cstdio>

#include "cfgstore/vlist/text.h"

namespace vemo::cli {

int add_credential_params(const invocation& call, vlist_list& command) {
    static bool added = false;
    if (added) return 0;
    added = true;
    struct {
        const char* user = nullptr;
        const char* password = nullptr;
        const char* domain = nullptr;
        const char* new_password = nullptr;
    } given;
    optind = 1;
    opterr = 0;
    for (int option; (option = getopt(call.argc, call.argv, "U:P:D:N:")) != -1;) {
        switch (option) {
            case 'U':
                given.user = optarg;
                break;
            case 'P':
                given.password = optarg;
                break;
            case 'D':
                given.domain = optarg;
                break;
            case 'N':
                given.new_password = optarg;
                break;
            default:
                std::fprintf(stderr, "USAGE: %s -D <domain> -U <username> -P <password> [-N <new password>]\n",
                             call.program);
                return -1;
        }
    }
    for (const auto& [name, text] : {std::pair{"action_param_user", given.user},
                                     {"action_param_password", given.password},
                                     {"action_param_domain", given.domain},
                                     {"action_param_password_new", given.new_password}}) {
        if (!text) continue;
        const std::optional<std::string> wire = wire_secret(text);
        if (!wire) return -1;
        set_command_value(command, name, *wire);
    }
    return 0;
}

namespace {

// One attempt and what it decides.
struct Failover {
    int result = -1;
    bool go_on = false;  // the decision in force

    // False when the next server is not to be tried.
    bool judge(const agent_reply& reply) {
        if (reply.result == 0) return stop(0);
        const std::optional<std::string> response = reply.response();
        if (!response) return stop(-1);
        const response_row* row = find_response(*response);
        if (!row) {
            // An unknown text leaves the decision of the last attempt standing.
            result = -1;
            return go_on;
        }
        result = row->exit_code;
        go_on = row->next_server;
        return go_on;
    }

    bool stop(int code) {
        result = code;
        go_on = false;
        return false;
    }
};

}  // namespace

int send_via_servers(const invocation& call, std::string_view action, Credentials credentials) {
    vlist_list command;
    Failover failover;
    const auto attempt = [&](const server_entry& server) {
        if (credentials == Credentials::add && add_credential_params(call, command) != 0) return failover.stop(-1);
        build_agent_command(command, action, server);
        return failover.judge(send_to_agent(command, call.port));
    };

    bool tried = false;
    if (const std::optional<std::string> alias = resolve_server_alias()) {
        tried = true;
        if (!attempt({*alias, kServerPort})) return failover.result;
    }
    server_list servers;
    if (list_configured_servers(servers) != 0) return -1;
    if (servers.empty()) {
        if (credentials == Credentials::none) return kNoServer;
        return tried ? failover.result : 1;
    }
    for (const server_entry& server : servers) {
        if (!attempt(server)) break;
    }
    return failover.result;
}

int send_until_ok(const invocation& call, const server_list& servers, std::string_view action, agent_reply& last) {
    int result = 0;
    for (const server_entry& server : servers) {
        vlist_list command;
        build_agent_command(command, action, server);
        last = send_to_agent(command, call.port);
        result = last.result;
        if (result == 0) break;
    }
    return result;
}

int write_reply_tree(const agent_reply& reply, const char* file) {
    const vlist_node* listing = vlist_find(reply.tree, "commandreply.vlist");
    if (!listing) return 0;
    std::FILE* out = file ? std::fopen(file, "w") : stdout;
    if (!out) return -1;
    const bool written = vlist_write_file(out, listing->children);
    if (file) std::fclose(out);
    return written ? 0 : -1;
}

}  // namespace vemo::cli
