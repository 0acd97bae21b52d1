#include "agent/cli/commands.h"

#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>

#include "agent/cli/send.h"
#include "agent/facts/base64.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"

namespace vemo::cli {
namespace {

struct options {
    std::optional<std::string> values[128];
    [[nodiscard]] const std::optional<std::string>& operator[](char letter) const {
        return values[static_cast<unsigned char>(letter)];
    }
};

// The options of `letters` ("s:p:t:"); nothing after an unknown one, once `usage` is printed on standard error.
std::optional<options> read_options(const invocation& call, const char* letters, const char* usage) {
    options given;
    optind = 1;
    opterr = 0;
    for (int option; (option = getopt(call.argc, call.argv, letters)) != -1;) {
        if (option == '?' || option == ':') {
            std::fputs(usage, stderr);
            return std::nullopt;
        }
        given.values[option & 0x7F] = optarg ? optarg : "";
    }
    return given;
}

// A number of decimal digits, at most `longest` of them. Prints the reason when it is not.
bool check_number(const std::string& text, size_t longest, const char* invalid, const char* too_big, bool log) {
    const char* problem = nullptr;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        problem = invalid;
    } else if (text.size() > longest) {
        problem = too_big;
    }
    if (!problem) return true;
    std::fprintf(stderr, "%s\n", problem);
    if (log) xplogErrA("%s", problem);
    return false;
}

bool check_port(const options& given, bool log) {
    return !given['p'] ||
           check_number(*given['p'], 11, "ERROR: Invalid port number", "ERROR: Port number is too big", log);
}

// The configured servers behind the well-known one.
server_list known_servers() {
    server_list servers;
    (void)list_configured_servers(servers);
    if (const std::optional<std::string> alias = resolve_server_alias()) servers.push_front({*alias, kServerPort});
    return servers;
}

std::wstring settings_marker() { return path_of(L"RMSETTINGS_TO_WRITE", L"E:\\data\\RMSETTINGS_TO_WRITE"); }

agent_reply send_one(const invocation& call, std::string_view action, const server_entry& server,
                     vlist_list command = {}) {
    build_agent_command(command, action, server);
    return send_to_agent(command, call.port);
}

void add_structure_tag(vlist_list& command, const std::optional<std::string>& tag) {
    if (!tag) return;
    if (const std::optional<std::string> encoded = base64_encode(*tag)) {
        set_command_value(command, "krt_structure_tag", *encoded);
    }
}

bool add_secret(vlist_list& command, std::string_view name, const std::optional<std::string>& text) {
    if (!text) return true;
    const std::optional<std::string> wire = wire_secret(*text);
    if (wire) set_command_value(command, name, *wire);
    return wire.has_value();
}

int store_structure_tag(const std::string& tag) {
    cfg::Session store(GETSETUP_MODE_READWRITE);
    if (!store) {
        xplogErrA("Unable to connect to cfgstored.\n");
        return store.opened().code();
    }
    if (getsetup_transaction_start(store.record()) != GETSETUP_OK) {
        xplogErrA("Unable to start a transaction.\n");
        return -1;
    }
    if (getsetup_setvalueA(store.record(), "system.remotemanager.krt_structure_tag", tag.c_str()) != GETSETUP_OK ||
        getsetup_transaction_commit(store.record()) != GETSETUP_OK) {
        xplogErrA("Unable to set the krt structure tag.\n");
        return -1;
    }
    return 0;
}

int get_rmsettings(const invocation& call) { return send_via_servers(call, "get_settings_from_db", Credentials::none); }

int write_rmsettings(const invocation& call) {
    const int result = send_via_servers(call, "write_settings_to_db", Credentials::none);
    if (result == 0 || result == kNoServer) {
        remove_file(settings_marker());
    } else {
        create_marker(settings_marker());
    }
    return result;
}

int write_machinefacts(const invocation& call) {
    return send_via_servers(call, "write_system_information", Credentials::none);
}

int krt_available(const invocation& call) {
    const int result = send_via_servers(call, "notice_box", Credentials::none);
    std::fputs(result == 0 ? "OK\n" : "FAIL\n", stderr);
    return result;
}

int get_usersettings(const invocation& call) { return send_via_servers(call, "get_user_settings", Credentials::add); }
int authenticate_user(const invocation& call) { return send_via_servers(call, "authenticate_user", Credentials::add); }
int change_user_password(const invocation& call) {
    return send_via_servers(call, "change_user_password", Credentials::add);
}
int vnc_send_token(const invocation& call) { return send_via_servers(call, "secure_vnc_send_token", Credentials::add); }

int get_rmsettings_boot(const invocation& call) {
    constexpr char kUsage[] = "USAGE: get_rmsettings_on_boot -s <server> -p <portnumber> -t <structure_tag>";
    const std::optional<options> given = read_options(call, "s:p:t:", (std::string(kUsage) + "\n").c_str());
    if (!given) {
        xplogErrA("%s", kUsage);
        return -1;
    }
    if (!check_port(*given, true)) return -1;
    const server_list servers = make_server_list((*given)['s'], (*given)['p'].value_or(kServerPort));
    if (servers.empty()) {
        xplogErrA("get_rmserver_list failed!");
        return -1;
    }
    const std::optional<std::string>& tag = (*given)['t'];
    int result = -1;
    for (const server_entry& server : servers) {
        vlist_list command;
        add_structure_tag(command, tag);
        const agent_reply reply = send_one(call, "get_settings_on_boot", server, std::move(command));
        result = reply.result;
        const std::optional<std::string> response = reply.response();
        if (response) {
            std::fprintf(stderr, "%s\n", response->c_str());
            xplogErrA("%s", response->c_str());
            if (equals_nocase(*response, "USERMSG: TC requested for registering in database")) {
                vlist_list registration;
                add_structure_tag(registration, tag);
                const agent_reply registered = send_one(call, "database_register", server, std::move(registration));
                result = registered.result;
                const std::optional<std::string> answer = registered.response();
                if (answer && !starts_with_nocase(*answer, "ERROR")) {
                    result = send_one(call, "get_settings_on_boot", server).result;
                }
            } else if (equals_nocase(*response, "USERMSG: Asset information update required")) {
                std::fputs("Assetinfo_change", stdout);
                const int sent = send_one(call, "write_system_information", server).result;
                std::printf("rv: %i\n", sent);
            } else if (equals_nocase(*response, "USERMSG: New registration required")) {
                (void)send_one(call, "write_settings_to_db", server);
            }
        }
        if (result == 0) break;
    }
    std::printf("rv3: %i\n", result);
    return result;
}

int get_rmdirlist(const invocation& call) {
    const std::optional<options> given = read_options(
        call,
        "U:P:s:p:f:", "USAGE: get_rmdirlist -s <server> -p <portnumber> -U <username> -P <password> -f <filename>\n");
    if (!given) return -1;
    const server_list servers = make_server_list((*given)['s'], (*given)['p'].value_or(kServerPort));
    if (servers.empty()) return -1;
    vlist_list command;
    if (!add_secret(command, "username", (*given)['U']) || !add_secret(command, "password", (*given)['P'])) return -1;
    const agent_reply reply = send_one(call, "get_dirlist_from_db", servers.front(), std::move(command));
    if (reply.result != 0) return reply.result;
    const std::optional<std::string>& file = (*given)['f'];
    return write_reply_tree(reply, file ? file->c_str() : nullptr);
}

int rmdb_register(const invocation& call) {
    const std::optional<options> given = read_options(call, "U:P:s:p:d:t:",
                                                      "USAGE: rmdb_register -s <server> -p <portnumber> -U "
                                                      "<username> -P <password> -d <directoryid> -t <structure_tag>\n");
    if (!given) return -1;
    const std::optional<std::string>& directory = (*given)['d'];
    if (directory &&
        !check_number(*directory, 11, "ERROR: Invalid directory ID", "ERROR: Directory ID is too big", false)) {
        return -1;
    }
    if (!check_port(*given, false)) return -1;
    const server_list servers = make_server_list((*given)['s'], (*given)['p'].value_or(kServerPort));
    if (servers.empty()) return -1;

    vlist_list command;
    if (directory) set_command_value(command, "dirid", *directory);
    if (const std::optional<std::string>& tag = (*given)['t']) {
        add_structure_tag(command, tag);
        if (const int stored = store_structure_tag(*tag); stored != 0) return stored;
    }
    if (!add_secret(command, "username", (*given)['U'])) return -1;
    if (const std::optional<std::string>& password = (*given)['P']) {
        set_command_value(command, "passwd", *password);  // escaped by the tree alone
        if (!add_secret(command, "password", password)) return -1;
    }
    const char* action = directory ? "register_to_dir" : "database_register";
    return send_one(call, action, servers.front(), std::move(command)).result;
}

int get_scheduled_job(const invocation& call) {
    const std::optional<options> given = read_options(call, "f:", "USAGE: rmdb_get_scheduled_job -f <filename>\n");
    if (!given) return -1;
    agent_reply last;
    const int result = send_until_ok(call, known_servers(), "read_scheduled_job", last);
    if (result != 0) return result;
    const std::optional<std::string>& file = (*given)['f'];
    return write_reply_tree(last, file ? file->c_str() : nullptr);
}

int set_job_state(const invocation& call) {
    const std::optional<options> given =
        read_options(call, "j:m:s:", "USAGE: rmdb_set_job_state -j <jobid> -m <message> -s <state>\n");
    if (!given) return -1;
    const std::optional<std::string>& job = (*given)['j'];
    if (!job) {
        std::fputs("ERROR: Job ID is missing\n", stderr);
        return -1;
    }
    if (!check_number(*job, 16, "ERROR: Invalid job ID", "ERROR: Job ID is too big", false)) return -1;
    if (!(*given)['m'] && !(*given)['s']) return 0;
    const server_list servers = known_servers();
    if (servers.empty()) return 0;
    vlist_list command;
    set_command_value(command, "jobid", *job);
    if ((*given)['s']) set_command_value(command, "jobstate", *(*given)['s']);
    if ((*given)['m']) set_command_value(command, "message", *(*given)['m']);
    return send_one(call, "set_job_state", servers.front(), std::move(command)).result;
}

int set_file_state(const invocation& call) {
    constexpr char kUsage[] = "USAGE: rmdb_set_file_state -f <fileid> [ -s <state> ]\n";
    const std::optional<options> given = read_options(call, "f:s:", kUsage);
    if (!given) return -1;
    if (!(*given)['f']) {
        std::fputs("ERROR: File ID is missing.\n", stderr);
        std::fputs(kUsage, stderr);
        return -1;
    }
    const server_list servers = known_servers();
    if (servers.empty()) return 0;
    vlist_list command;
    set_command_value(command, "fileid", *(*given)['f']);
    set_command_value(command, "filestate", (*given)['s'].value_or("success"));
    return send_one(call, "set_file_state", servers.front(), std::move(command)).result;
}

int to_first_configured(const invocation& call, std::string_view action) {
    server_list servers;
    if (list_configured_servers(servers) != 0) return -1;
    if (servers.empty()) return 0;
    return send_one(call, action, servers.front()).result;
}

int create_firmware_snapshot(const invocation& call) { return to_first_configured(call, "create_firmware_snapshot"); }
int download_firmware_snapshot(const invocation& call) {
    return to_first_configured(call, "download_firmware_snapshot");
}

int usage(const invocation&) {
    print_usage();
    return 1;
}

constexpr subcommand kSubcommands[] = {
    {"get_rmsettings", get_rmsettings},
    {"get_rmsettings_boot", get_rmsettings_boot},
    {"write_rmsettings", write_rmsettings},
    {"get_rmdirlist", get_rmdirlist},
    {"rmdb_register", rmdb_register},
    {"rmdb_get_scheduled_job", get_scheduled_job},
    {"rmdb_set_job_state", set_job_state},
    {"rmdb_set_file_state", set_file_state},
    {"rmdb_get_usersettings", get_usersettings},
    {"rmdb_authenticate_user", authenticate_user},
    {"rmdb_change_user_password", change_user_password},
    {"write_machinefacts", write_machinefacts},
    {"fleet_cli", usage},
    {"krt_available", krt_available},
    {"vnc_send_token", vnc_send_token},
    {"create_firmware_snapshot", create_firmware_snapshot},
    {"download_firmware_snapshot", download_firmware_snapshot},
    {"help", usage},
};

}  // namespace

void print_usage() {
    std::fputs(
        "fleet_cli: tool for communication with fleet_agent\n"
        "Usage:\n"
        "\tget_rmsettings - get settings from remote management server\n"
        "\tget_rmsettings_boot - get settings and sheduled jobs from remote management server\n"
        "\trmdb_get_scheduled_job - get sheduled jobs from remote management server\n"
        "\trmdb_set_job_state - store job result in remote management server\n"
        "\trmdb_set_file_state - ???\n"
        "\twrite_rmsettings - send current settings to remote management server\n"
        "\tget_rmdirlist - returns a list of the directory structure on the server\n"
        "\trmdb_register - register the thin client (into a given directory) on the server\n"
        "\trmdb_authenticate_user - checks user authentication over remote management server without "
        "reading settings\n"
        "\trmdb_change_user_password - change user password over remote management server\n"
        "\trmdb_get_usersettings - get user settings from remote manager server\n"
        "\tkrt_available- Check if remote manager server is available\n",
        stdout);
}

const subcommand* find_subcommand(std::string_view word) {
    for (const subcommand& entry : kSubcommands) {
        if (equals_nocase(entry.word, word)) return &entry;
    }
    return nullptr;
}

}  // namespace vemo::cli
