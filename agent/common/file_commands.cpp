// Files and snapshots: downloads and uploads through the transfer tool, removals, and the file synchronisation.
#include <windows.h>

#include <optional>
#include <string>

#include "agent/common/handlers.h"
#include "agent/common/messages.h"
#include "agent/common/questions.h"
#include "agent/common/sockets.h"
#include "agent/facts/base64.h"
#include "agent/facts/ftreg.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"
#include "hostutil/logging.h"
#include "hostutil/pipes.h"

#ifndef VEMO_MANAGEMENT_ALIAS
#error "The build names the management server's DNS alias."
#endif

namespace vemo::agent {
namespace {

constexpr const char* kSnapshotErrors[] = {
    "OK",
    "Cannot connect to setup service",
    "Server name is not set",
    "Filename is not set",
    "Cannot reboot",
    "Cannot create status file",
    "Cannot initialize connection to the server",
    "Cannot connect to the server",
    "Signature from snapshot does not match to the current Firmware",
    "Can not read out signature from MBR",
    "Cannot initialize HTTP request",
    "Cannot send HTTP request",
    "Cannot get HTTP status code",
    "Cannot find HTTP resource",
    "The request can not be understood by the server",
    "The request requires user authentication",
    "The request is forbidden by the server",
};

// A parameter of a command or of one entry of a file list; an empty text counts as absent.
std::optional<std::string> parameter(const vlist_list& parameters, const char* name) {
    const vlist_node* node = parameters.find(name);
    if (!node || !node->value || node->value->empty()) return std::nullopt;
    return vlist_unescape(*node->value);
}

std::wstring quoted(const std::string& value) { return quote_argument(from_utf8(value), Quotes::always); }

std::wstring xferfile() {
    return quote_argument(isOsWindows7OrAbove() ? path_of(L"xferfile_exe") : L"C:/VEMO/bin/xferfile.exe",
                          Quotes::always);
}

struct Credentials {
    std::optional<std::string> user, password;
};

Credentials credentials_of(const vlist_list& parameters) {
    Credentials found;
    const std::optional<std::string> encoded = parameter(parameters, "userpassword");
    if (!encoded) return found;
    const std::optional<std::string> decoded = base64_decode(*encoded);
    if (!decoded) return found;
    const size_t colon = decoded->find(':');
    if (colon == std::string::npos) return found;
    found.user = decoded->substr(0, colon);
    found.password = decoded->substr(colon + 1);
    return found;
}

// One group of the tool's command line: a blank, and when present a blank, the option and the quoted value.
std::wstring group(const wchar_t* option, const std::optional<std::string>& value) {
    return value ? std::wstring(L"  ") + option + L" " + quoted(*value) : L" ";
}

// Runs the tool with the password, if any, on its standard input. The exit code, or -1 when it did not start.
int run_tool(const std::wstring& command_line, const std::optional<std::string>& password) {
    ProcessOptions options;
    if (password) options.input = *password + "\n";
    const std::optional<DWORD> code = run_process(command_line, options);
    return code ? static_cast<int>(*code) : -1;
}

// The last part of a URL as a file name inside a folder; nothing when it could name anything else.
std::optional<std::wstring> name_from_url(const std::string& url) {
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string name = url.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\:") != std::string::npos)
        return std::nullopt;
    return from_utf8(name);
}

int download_registered_file(ftreg_registry* registry, const vlist_list& parameters, vlist_node& response) {
    const std::optional<std::string> url = parameter(parameters, "url");
    if (!url) {
        answer(response, "ERROR: Source URL is not set");
        return -1;
    }
    const std::optional<std::string> given_class = parameter(parameters, "fileclass");
    const std::optional<std::string> target_text = parameter(parameters, "tcpath");
    if (!target_text) {
        answer(response, "ERROR: Target path is not set");
        return -1;
    }
    std::wstring target = from_utf8(*target_text);
    if (is_folder(target)) {
        const std::optional<std::wstring> name = name_from_url(*url);
        if (!name) {
            answer(response, "ERROR: Target path is invalid");
            return -1;
        }
        target += L"\\" + *name;
    }
    const std::optional<std::string> md5 = parameter(parameters, "checksum_md5");
    const std::optional<std::string> file_id = parameter(parameters, "fileid");
    const Credentials login = credentials_of(parameters);
    const std::string target_utf8 = to_utf8(target);
    const std::wstring tool = xferfile();
    // "UNKNOWN" only says that no class was given; the transfer tool knows no such class and would refuse the file.
    const std::optional<std::string> tool_class =
        given_class && !equals_nocase(*given_class, "UNKNOWN") ? given_class : std::nullopt;
    const std::wstring command_line =
        tool + L" -s " + quoted(*url) + L" -t " + quoted(target_utf8) + group(L"-u", login.user) +
        group(L"-p", login.password ? std::optional<std::string>("-") : std::nullopt) + group(L"-c", md5) +
        group(L"-T", tool_class) + group(L"-o", parameter(parameters, "owner")) +
        group(L"-m", parameter(parameters, "permissions")) + group(L"-i", file_id);
    const int code = run_tool(command_line, login.password);
    if (code != 0) {
        answer(response, "ERROR: Download command failed with error code " + std::to_string(code));
        return code;
    }
    if (registry && file_id) {
        if (ftreg_add_or_replace(*registry, {file_id, target_utf8, md5, given_class.value_or("UNKNOWN")}) != 0) {
            answer(response, "ERROR: Cannot register the downloaded file");
            return -1;
        }
    }
    return 0;
}

bool held_by_entry_in_use(const ftreg_registry& registry, const file_entry& entry) {
    for (const file_entry& other : registry.entries) {
        if (&other != &entry && other.in_use && other.tcpath && entry.tcpath &&
            equals_nocase(*other.tcpath, *entry.tcpath))
            return true;
    }
    return false;
}

// Who may order a firmware snapshot: the configured servers and the well-known one.
bool is_management_server(const std::string& peer) {
    if (peer.empty()) return false;
    std::string address;
    if (sock_resolve(VEMO_MANAGEMENT_ALIAS, address) == 0 && address == peer) return true;
    cfg::Session store;
    const int count = store.count("system.remotemanager.server%").value_or(0);
    for (int number = 0; number < count; ++number) {
        const auto ip = store.get("system.remotemanager.server" + std::to_string(number) + ".ip");
        if (ip && !ip->empty() && sock_resolve(*ip, address) == 0 && address == peer) return true;
    }
    return false;
}

int snapshot(agent_session& session, vlist_list& reply, const char* question, bool download) {
    vlist_node& response = response_of(reply);
    // These open no leg that would prove the server; so the connection itself must come from one.
    if (!session.local && !is_management_server(session.real_peer)) {
        answer(response, "ERROR: Authorization failed");
        return 0;
    }
    QuestionSlots slots;
    if (build_user_question(slots, std::string("userinterface.rmagent.displaynames.") + question) == 1) {
        std::string line = question_line(slots);
        if (line.size() > 1023) line.resize(1023);
        xplogDbgA("message ->: %s", line.c_str());
        if (showMessage(from_utf8(line).c_str(), 1) == 0) {
            answer(response, "OK");
            return 0;
        }
    }
    const std::wstring marker = path_of(L"e_data_login_ini", L"E:\\data\\login.ini");
    create_marker(marker);
    std::wstring tool = quote_argument(path_of(L"snapshot_exe", L"C:\\VEMO\\bin\\snapshot.exe"), Quotes::always);
    if (download) tool += L" -download";
    const std::optional<DWORD> exit_code = run_process(tool);
    const int code = exit_code ? static_cast<int>(*exit_code) : -1;
    if (code == 0) {
        answer(response, "OK");
        return 0;
    }
    DeleteFileW(marker.c_str());
    const std::string number = std::to_string(code);
    if (code >= 1 && code <= 16) {
        answer(response, std::string("ERROR: ") + kSnapshotErrors[code] + ". Code=" + number + "\n");
    } else {
        answer(response, (download ? "ERROR: code=" : "ERROR: Code=") + number + "\n");
    }
    return 0;
}

// The leg of the file commands only tells the server of the command.
int tell_server(agent_session& session, vlist_list& reply, vlist_list& command) {
    ServerLeg leg(session);
    return leg.open(reply, command, false, "ERROR: Failed to connect to rm server.\n");
}

const vlist_list* command_parameters(const vlist_list& command) {
    const vlist_node* root = command.find("command");
    return root ? &root->children : nullptr;
}

// Tells the server of the command, then runs `body` on the command's parameters. -1 only when the leg failed.
template <class Body>
int file_command(agent_session& session, vlist_list& reply, vlist_list& command, const Body& body) {
    if (tell_server(session, reply, command) != 0) return -1;
    vlist_node& response = response_of(reply);
    const vlist_list* parameters = command_parameters(command);
    if (!parameters) {
        answer(response, "ERROR: Invalid or incomplete parameters");
        return 0;
    }
    body(*parameters, response);
    return 0;
}

}  // namespace

int sync_registered_files(const vlist_list& server, vlist_node& response) {
    if (ftreg_ensure() != 0) {
        answer(response, "ERROR: Cannot initialize download registry");
        return -1;
    }
    ftreg_registry registry;
    if (ftreg_read(registry, ftreg_path()) != 0) {
        answer(response, "ERROR: Cannot open download registry");
        return -1;
    }
    for (file_entry& entry : registry.entries) entry.in_use = false;
    if (const vlist_node* files = vlist_find(server, "commandreply.files")) {
        std::vector<const vlist_node*> listed;
        for (const vlist_node& file : files->children) listed.push_back(&file);
        // The list holds the newest first; the server wrote them in the other order.
        for (auto file = listed.rbegin(); file != listed.rend(); ++file) {
            if ((*file)->children.empty()) continue;
            const vlist_node& first = *std::prev((*file)->children.end());
            const int result = download_registered_file(&registry, first.children, response);
            if (result != 0) {
                for (file_entry& entry : registry.entries) entry.in_use = true;
                (void)ftreg_write(registry);
                return result;
            }
        }
    }
    for (file_entry& entry : registry.entries) {
        if (entry.in_use || held_by_entry_in_use(registry, entry)) continue;
        // A file that could not be removed stays registered, so that the next synchronisation tries again.
        entry.in_use = run_process(ftreg_removal_command(entry)).value_or(1) != 0;
    }
    if (ftreg_write(registry) != 0) {
        answer(response, "ERROR: Cannot write download registry");
        return -1;
    }
    return 0;
}

int handle_get_file_from_url(agent_session& session, vlist_list& reply, vlist_list& command) {
    return file_command(session, reply, command, [](const vlist_list& parameters, vlist_node& response) {
        if (download_registered_file(nullptr, parameters, response) == 0) answer(response, "OK");
    });
}

int handle_write_file_to_url(agent_session& session, vlist_list& reply, vlist_list& command) {
    return file_command(session, reply, command, [](const vlist_list& parameters, vlist_node& response) {
        const std::optional<std::string> file = parameter(parameters, "tcfile");
        const std::optional<std::string> url = parameter(parameters, "url");
        if (!file) {
            answer(response, "ERROR: Target path is not set");
            return;
        }
        if (!url) {
            answer(response, "ERROR: Source URL is not set");
            return;
        }
        const Credentials login = credentials_of(parameters);
        const std::wstring tool = xferfile();
        const std::wstring command_line = tool + L" -t " + quoted(*url) + L" -s " + quoted(*file) +
                                          group(L"-u", login.user) +
                                          group(L"-p", login.password ? std::optional<std::string>("-") : std::nullopt);
        const int code = run_tool(command_line, login.password);
        answer(response,
               code == 0 ? std::string("OK") : "ERROR: Upload command failed with error code " + std::to_string(code));
    });
}

int handle_remove_file(agent_session& session, vlist_list& reply, vlist_list& command) {
    return file_command(session, reply, command, [](const vlist_list& parameters, vlist_node& response) {
        std::wstring file = from_utf8(parameter(parameters, "tcfile").value_or("/"));
        const DWORD attributes = GetFileAttributesW(file.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            answer(response, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                 ? "ERROR: no such file"
                                 : "ERROR: can not access file");
            return;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            const std::optional<std::string> url = parameter(parameters, "url");
            if (!url) {
                answer(response, "ERROR: missing parameter: URL");
                return;
            }
            const std::optional<std::wstring> name = name_from_url(*url);
            if (!name) {
                answer(response, "ERROR: unable to locate file");
                return;
            }
            file += L"\\" + *name;
        }
        const file_entry entry{std::nullopt, to_utf8(file), std::nullopt, parameter(parameters, "fileclass")};
        const int code = run_process(ftreg_removal_command(entry)).value_or(static_cast<DWORD>(-1));
        answer(response,
               code == 0 ? std::string("OK") : "ERROR: Remove command failed with error code " + std::to_string(code));
    });
}

int handle_create_firmware_snapshot(agent_session& session, vlist_list& reply, vlist_list&) {
    return snapshot(session, reply, "create_snapshot_question", false);
}

int handle_download_firmware_snapshot(agent_session& session, vlist_list& reply, vlist_list&) {
    return snapshot(session, reply, "download_snapshot_question", true);
}

}  // namespace vemo::agent
