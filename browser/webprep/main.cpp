// webprep: turns the browser settings of the setup store into a registry file for the browser session's user, the
// browser shortcuts, the log-off marker and the zone command that the user's session runs.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <ctime>
#include <span>

#include "base/boundary.h"
#include "base/system_library.h"
#include "base/text.h"
#include "base/thread.h"
#include "browser/webprep/groups.h"
#include "browser/webprep/log.h"
#include "browser/webprep/session_files.h"
#include "hostutil/files.h"

namespace webprep {

namespace {

enum ExitCode : int { kDone = 0, kFailed = -1 };

constexpr wchar_t kEnd[] = L"\nEnd webprep.exe: %.2f sec\n";
constexpr wchar_t kEndOfRun[] = L"\nEnd webprep_boot.exe: %.2f sec\n";

class Stopwatch {
public:
    // Whole seconds from the wall clock, fractions from the processor clock while that has not wrapped.
    [[nodiscard]] double seconds() const {
        const double wall = std::difftime(std::time(nullptr), started_);
        return wall < 3600 ? static_cast<double>(std::clock() - clock_) / 1000.0 : wall;
    }

private:
    std::time_t started_ = std::time(nullptr);
    std::clock_t clock_ = std::clock();
};

// The shell's split of a command line. Newer systems keep it in shcore, which needs no window library; Windows 7 has
// it in the shell only.
wchar_t** split_command_line(const wchar_t* line, int* count) {
    static constinit const vemo::SystemFunction<decltype(&CommandLineToArgvW)> kShcore{L"shcore.dll",
                                                                                       "CommandLineToArgvW", nullptr};
    static constinit const vemo::SystemFunction<decltype(&CommandLineToArgvW)> kShell{L"shell32.dll",
                                                                                      "CommandLineToArgvW", nullptr};
    return kShcore.get() ? kShcore(line, count) : kShell(line, count);
}

// The links need the shell and COM, which bring the window libraries with them: together a good part of the run.
// They load on a thread of their own while the store is read, and the links find them loaded.
vemo::UniqueHandle start_loading_link_libraries() {
    return vemo::start_thread([] {
        vemo::load_system_library(L"shell32.dll");
        vemo::load_system_library(L"ole32.dll");
    });
}

ExitCode finish(const Stopwatch& stopwatch, const wchar_t* line, ExitCode code) {
    kLog.debug(line, stopwatch.seconds());
    return code;
}

bool is_shortcut_option(std::span<const std::wstring> arguments) {
    if (arguments.size() != 2) return false;
    const std::wstring_view option = std::wstring_view(arguments[1]).substr(0, 9);
    return option == L"-shortcut" || option == L"-SHORTCUT";
}

void create_logoff_marker() {
    const vemo::UniqueHandle marker(xpCreateFile(vemo::path_of(L"logoff_ini").c_str(), XP_FILE_CREATE));
    if (!marker) xplogErr(L"XPLOGNAMEHOSTCFG", L"Could not create logoff.ini !");
}

// Nothing when the browser is not to be configured here; the reason is logged.
bool is_configured_here(vemo::cfg::Session& store) {
    const auto active = store.get(std::wstring(L"sessions.web.active"));
    if (!active) return false;
    if (vemo::equals_nocase(*active, L"false")) {
        kLog.info(L"Do not configure IE11 settings through VEMO!");
        return false;
    }
    return true;
}

ExitCode run(std::span<const std::wstring> arguments, const Stopwatch& stopwatch) {
    if (is_shortcut_option(arguments)) {
        remove_browser_shortcuts();
        return finish(stopwatch, kEnd, kDone);
    }
    remove_browser_shortcuts();
    if (!check_prerequisites()) {
        kLog.error(L"Could not detect prerequisites for webprep.exe!");
        return finish(stopwatch, kEnd, kFailed);
    }

    vemo::cfg::Session store;
    if (!store || !is_configured_here(store)) return finish(stopwatch, kEndOfRun, kFailed);

    StoreSettings settings(store);
    {
        Image image;
        write_all_groups({settings, image});
        create_browser_shortcuts(settings);
        const std::wstring file = vemo::path_of(L"syscfg-browser_reg");
        if (const int code = image.save(file); code != 0) {
            kLog.error(L"Error: cannot create %s. (Code: %ld)", file, static_cast<long>(code));
            return kFailed;
        }
    }
    if (arguments.size() < 2 || arguments[1] != L"boot") create_logoff_marker();
    store.close();

    const std::wstring command = L"\"" + vemo::path_of(L"ZoneApply_exe") + L"\"";
    const std::wstring command_file = vemo::path_of(L"browser_ini");
    if (write_zone_command(command, command_file) != 0) {
        kLog.error(L"Error: cannot create %s.", command_file);
        return finish(stopwatch, kEndOfRun, kFailed);
    }
    return finish(stopwatch, kEndOfRun, kDone);
}

}  // namespace

}  // namespace webprep

int wmain() {
    using namespace webprep;
    const Stopwatch stopwatch;
    kLog.debug(L"\nStart webprep.exe\n");
    int count = 0;
    const vemo::LocalPtr<wchar_t*> vector(split_command_line(GetCommandLineW(), &count));
    if (!vector) {
        std::fputs("CommandLineToArgvW failed\n", stdout);
        return finish(stopwatch, kEnd, kFailed);
    }
    // After the split: while the libraries load, every other load waits for them.
    const vemo::UniqueHandle loading = start_loading_link_libraries();
    const vemo::ScopeExit loaded([&] { vemo::join_thread(loading); });
    const std::vector<std::wstring> arguments(vector.get(), vector.get() + count);
    return vemo::guarded(kFailed, [&] { return run(arguments, stopwatch); });
}
