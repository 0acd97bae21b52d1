// fleet_cli: has the agent carry one command to the management server, for the device's own programs.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "agent/cli/commands.h"
#include "agent/common/error_logs.h"
#include "base/encoding.h"
#include "cfgstore/client/uio.h"
#include "cfgstore/vlist/stream.h"
#include "hostutil/convenience.h"

namespace vemo::cli {
namespace {

constexpr int kDefaultLocalPort = 30006;

// The local command port from the agent's configuration; nothing when the file cannot be read.
std::optional<int> read_cli_config() {
    const std::wstring path = path_of(L"rmagent_ini", L"C:\\VEMO/etc/rmagent.ini");
    std::fprintf(stderr, "Try open configuration file(1):%s\n", to_ansi(path).c_str());
    const int file = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (file < 0) {
        std::fputs("Error: Can not open configuration file.\n", stderr);
        return std::nullopt;
    }
    vlist_list config;
    uio_t* stream = uio_new_file(file, UIO_READ_BUFFERED);
    const int parsed = stream ? vlist_parse(stream, 0, config) : -1;
    if (stream) uio_destroy(stream);
    _close(file);
    if (parsed != 0) {
        std::fputs("Error: Unable to parse configuration file.\n", stderr);
        return std::nullopt;
    }
    const vlist_text port = vlist_get_text(config, "config.ports.localcommandport");
    if (!port || port->empty()) return kDefaultLocalPort;
    return static_cast<int>(std::strtoul(port->c_str(), nullptr, 0));
}

int cli_main(std::vector<std::string>& arguments) {
    xplogProcessName = "fleet_cli";
    agent::log_library_errors();
    const std::optional<int> port = read_cli_config();
    if (!port) {
        std::fputs("Error: Cannot read configuration file.\n", stderr);
        return 1;
    }
    if (arguments.size() < 2) {
        print_usage();
        return 0;
    }
    const subcommand* command = find_subcommand(arguments[1]);
    if (!command) {
        print_usage();
        return 1;
    }
    std::printf("myname %s\n", arguments[1].c_str());
    std::vector<char*> words;
    for (size_t i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].data());
    words.push_back(nullptr);
    const int result =
        command->handler({static_cast<int>(words.size() - 1), words.data(), *port, arguments[0].c_str()});
    std::printf("err: %i\n", result);
    return result;
}

}  // namespace
}  // namespace vemo::cli

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(vemo::to_utf8(argv[i]));
    return vemo::cli::cli_main(arguments);
}
