#include "devservices/bootprepd/pipe.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "base/encoding.h"
#include "base/files.h"
#include "base/pipe_server.h"
#include "base/security.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/node_actions.h"
#include "devservices/bootprepd/pipe_access.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"

namespace bootprep {
namespace {

constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\bootprepd";
// The control-pipe client sends its 1024 bytes whole; anything longer is refused.
constexpr DWORD kMessageLimit = 1024;
// Failures in a row, with no request served between them, after which the pipe is given up.
constexpr int kPipeAttempts = 10;

// Whether the files in the folder are the store's: only the administrators may make files there. A volume without
// access lists cannot tell, which is logged once; its files are taken all the same.
bool is_administrators_folder(const std::wstring& folder) {
    if (vemo::keeps_access_lists(folder)) return vemo::is_trusted_folder(folder);
    static bool told = false;  // the pipe's thread alone comes here
    if (!std::exchange(told, true))
        kLog.warning(L"The volume of %s keeps no access lists, so nobody can be kept from making action files", folder);
    return true;
}

// Reads and deletes every action file of the store. A file that cannot be opened now stays for the next request,
// since its actions would otherwise be lost. Nothing when the folder cannot be read; nothing is taken from one that
// anybody but the administrators could have put files into.
std::optional<NodeActions> collect_node_actions() {
    const std::wstring folder = vemo::path_of(L"z_cfgstored_path");
    // Held without delete sharing, the folder that is checked cannot be renamed and replaced while it is read.
    const vemo::UniqueHandle held(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING,
                                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const auto entries = vemo::list_folder(folder);
    if (!held || !entries) return std::nullopt;
    NodeActions actions;
    if (!is_administrators_folder(folder)) {
        kLog.warning(L"%s is not a plain folder of the administrators; its files stay as they are", folder);
        return actions;
    }
    for (const vemo::FolderEntry& entry : *entries) {
        if (entry.is_folder()) continue;
        const std::wstring path = vemo::join_path(folder, entry.name);
        const vemo::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                  nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) {
            kLog.error(L"Cannot open action file %s (code %lu); it stays for the next request", path, GetLastError());
            continue;
        }
        const std::optional<std::string> content = vemo::read_all(file.get());
        if (!content) {
            kLog.error(L"Cannot read action file %s (code %lu); it stays for the next request", path, GetLastError());
            continue;
        }
        actions.add_file(*content);
        DeleteFileW(path.c_str());
    }
    return actions;
}

// One run of the tool for each batch of items that fits its command line.
void apply_node_actions(const NodeActions& actions, bool user_management) {
    for (const std::string& items : actions.joined())
        run_hostcfg((user_management ? L"-a usermanagement " : L"") + vemo::from_utf8(items));
}

void apply_collected(Request request) {
    const std::optional<NodeActions> actions = collect_node_actions();
    if (!actions) {
        kLog.error(L"Error: can't read node actions");
        return;
    }
    const bool user_management = request == Request::user_management;
    apply_node_actions(*actions, user_management);
    if (user_management && !vemo::create_marker(vemo::path_of(L"hostcfg_ended_txt")))
        kLog.error(L"Cannot create %s (code %lu)", vemo::path_of(L"hostcfg_ended_txt"), GetLastError());
}

}  // namespace

void handle_request(std::string_view message) {
    const std::string text(message.substr(0, message.find('\0')));
    const long code = std::strtol(text.c_str(), nullptr, 10);
    switch (static_cast<Request>(code)) {
        case Request::user_management:
        case Request::settings_committed:
            apply_collected(static_cast<Request>(code));
            return;
        case Request::apply_everything:
            run_hostcfg();
            return;
    }
    kLog.warning(L"Ignored a pipe request with the code %ld", code);
}

unsigned serve_pipe() {
    // A pipe without its access list would be open to everyone.
    PipeAccess access;
    if (!access) return 1;
    int failures = 0;
    const vemo::PipeServer server{
        .name = kPipeName,
        .buffer_size = kMessageLimit,
        .security = access.get(),
        .on_request = [&failures](std::string_view message) -> std::optional<std::string> {
            failures = 0;
            handle_request(message);
            return std::nullopt;
        },
        .on_refusal = [](DWORD error) { kLog.error(L"Refused a pipe request (code %lu)", error); },
        .on_name_taken =
            [](DWORD error) {
                kLog.error(L"Another process holds the pipe's name (code %lu); trying again later", error);
            },
    };
    // A pipe that cannot be created at all is tried a few times more.
    while (const DWORD error = server.serve(stop_event())) {
        if (++failures >= kPipeAttempts) {
            kLog.error(L"CreateNamedPipe failed (code %lu)", error);
            return 1;
        }
        kLog.error(L"The pipe failed (code %lu); opening it again", error);
        if (!pause_unless_stopping(1000)) break;
    }
    return 0;
}

}  // namespace bootprep
