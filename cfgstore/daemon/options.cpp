#include "cfgstore/daemon/options.h"

#include <cstdio>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "cfgstore/daemon/log.h"
#include "cfgstore/tree/classpath.h"
#include "cfgstore/tree/reader.h"
#include "hostutil/convenience.h"

namespace vemo::cfgstore {
namespace {

constexpr char kUsage[] = R"(Usage: cfgstored [-save] [-resetdefaults] [-pipe <filename>] [-signal]
              [-cfgstoredef <filename>] [-help] [-configfile <filename>]

          -resetdefaults  - reset to defaults mode
          -configfile     - file name of cfgstored.conf file
          -cfgstoredef    - file name of setup.def file
          -signal         - send SIGUSR1 to parent process if cfgstored is ready to serve requests
          -pipe           - name of the pipe file for incoming connections
          -ignoresetupini - do not load setup.ini and group.ini
          -help           - you already found it
)";

void switch_on(bool& mode, const char* announcement) {
    mode = true;
    std::puts(announcement);
    xplogInf(kLogName, L"%S\n", announcement);
}

struct FileSetting {
    const wchar_t* path_key;
    const char* setting;
    const char* description;
    const char* fallback;
};

constexpr FileSetting kDefinition{L"setup_def", "cfgstored.definitionfile", "definition file", "C:/VEMO/etc/setup.def"};
constexpr FileSetting kLocalProfile{L"setup_ini", "cfgstored.local_profile", "local profile", "D:/data/setup.ini"};
constexpr FileSetting kGroupProfile{L"group_ini", "cfgstored.group_profile", "locale profile", "D:/data/group.ini"};

const std::string* find_setting(const NodeList& settings, std::string_view name) {
    const setup_node* node = resolve_classpath(settings, name);
    return node ? effective_value(*node) : nullptr;
}

std::wstring locate_file(const NodeList& settings, const FileSetting& file) {
    constexpr std::size_t kMaxFileName = 511;
    if (isOsWindows7OrAbove()) return path_of(file.path_key);
    if (const std::string* name = find_setting(settings, file.setting)) return from_ansi(name->substr(0, kMaxFileName));
    xplogErrA("Warning: No filename specified for %s, using %s\n", file.description, file.fallback);
    return from_ansi(file.fallback);
}

int first_port(const NodeList& settings) {
    const std::string* text = find_setting(settings, "cfgstored.portnumber");
    const auto port = text ? parse_number<std::uint16_t>(trim(*text)) : std::nullopt;
    if (port && *port != 0 && *port != UINT16_MAX) return *port;
    xplogErrA("Warning: Using default port number 7000.\n");
    return 7000;
}

std::optional<NodeList> read_settings(std::wstring file) {
    if (file.empty()) file = path_of(L"cfgstored4_conf", L"/VEMO/etc/cfgstored4.conf");
    const std::optional<std::string> text = read_file(file);
    if (!text) {
        xplogErrA("Error: Can not open configuration file\n");
        return std::nullopt;
    }
    NodeList settings;
    TextSource source(*text);
    if (read_tree_text(source, settings, Strictness::go_on_after_errors) == ReadResult::failed) {
        xplogErrA("Unable to parse configuration file\n");
        return std::nullopt;
    }
    return settings;
}

}  // namespace

std::optional<Options> parse_options(std::span<wchar_t*> arguments) {
    Options options;
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::wstring option = to_lower(*next++);
        const auto take_name = [&] { return std::wstring(next == arguments.end() ? L"" : *next++); };
        if (option == L"-help" || option == L"-h") {
            std::fputs(kUsage, stderr);
            return std::nullopt;
        }
        if (option == L"-save") {
            switch_on(options.skip_repairs, "Using save mode!");
        } else if (option == L"-resetdefaults") {
            switch_on(options.reset_defaults, "Ignoring setup.ini!");
        } else if (option == L"-ignoresetupini") {
            options.ignore_profiles = true;
        } else if (option == L"-cfgstoredef") {
            options.definition_file = take_name();
        } else if (option == L"-configfile") {
            options.configuration_file = take_name();
        } else if (option == L"-pipe") {
            std::printf("Using pipe %s!\n", to_ansi(take_name()).c_str());
        } else if (option != L"-signal") {
            switch_on(options.emergency, "Using emergency mode!");
        }
    }
    return options;
}

std::optional<Configuration> read_configuration(const Options& options) {
    const std::optional<NodeList> settings = read_settings(options.configuration_file);
    if (!settings) return std::nullopt;

    StorePaths paths;
    paths.definition = options.definition_file.empty() ? locate_file(*settings, kDefinition) : options.definition_file;
    if (!options.ignore_profiles) {
        paths.profiles[Layer::local] = locate_file(*settings, kLocalProfile);
        paths.profiles[Layer::group] = locate_file(*settings, kGroupProfile);
    }
    paths.action_folder = path_of(L"z_cfgstored_path", L"Z:\\cfgstored");
    paths.checksum_tool = path_of(L"md5sum_exe");
    return Configuration{paths, first_port(*settings)};
}

}  // namespace vemo::cfgstore
