#include "agent/common/session.h"

#include <windows.h>

#include <cstdlib>

#include "base/encoding.h"
#include "base/files.h"
#include "cfgstore/tree/scanner.h"
#include "cfgstore/vlist/text.h"
#include "hostutil/convenience.h"
#include "hostutil/logging.h"
#include "hostutil/os.h"
#include "hostutil/path_table.h"

namespace vemo::agent {
namespace {

std::optional<unsigned> read_port(const vlist_list& tree, const char* key) {
    const vlist_text text = vlist_get_text(tree, key);
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text->c_str(), &end, 0);
    return static_cast<unsigned>(value);
}

Text non_empty(const vlist_list& tree, const char* key) {
    vlist_text text = vlist_get_text(tree, key);
    if (text && text->empty()) return std::nullopt;
    return text ? Text(vlist_unescape(*text)) : std::nullopt;
}

}  // namespace

int path_exists(const std::wstring& path) {
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int read_agent_config(agent_config& config, const std::wstring* given) {
    const std::wstring path = given ? *given : path_of(L"rmagent_ini", L"C:\\VEMO/etc/rmagent.ini");
    const std::optional<std::string> content = read_file(path);
    if (!content) {
        xplogErrA("Can not open configuration file\n");
        return -1;
    }
    cfgstore::TextSource source(*content);
    vlist_list tree;
    if (vlist_parse(source, 0, tree) != 0) {
        xplogErrA("Unable to parse configuration file\n");
        return -1;
    }
    agent_session& session = config.session_template;
    if (isOsWindows7OrAbove()) {
        session.ssl.certificate_file = to_utf8(path_of(L"e_data_server_crt"));
    } else {
        session.ssl.certificate_file =
            non_empty(tree, "config.ssl.servercertificate").value_or("E:\\data/vemorm_server.crt");
    }
    session.terminal_key_file =
        non_empty(tree, "config.terminalkey.keyfile").value_or(to_utf8(path_of(L"tckey", L"E:\\data/tckey")));
    config.agent_port = read_port(tree, "config.ports.agentport").value_or(30005);
    config.local_port = read_port(tree, "config.ports.localcommandport").value_or(30006);
    return 0;
}

}  // namespace vemo::agent
