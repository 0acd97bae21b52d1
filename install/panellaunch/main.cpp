// panellaunch: starts the setup application for those who may use it, and passes on what they change.
#include <cstdio>

#include "base/command_line.h"
#include "base/process.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"
#include "hostutil/service_control.h"

namespace vemo {
namespace {

constexpr int kSettingsChanged = 2;
constexpr wchar_t kLookAndFeel[] = L"com.sun.java.swing.plaf.windows.WindowsLookAndFeel";
constexpr wchar_t kOlderLookAndFeel[] = L"com.sun.java.swing.plaf.windows.WindowsClassicLookAndFeel";
constexpr wchar_t kOlderJavaFolder[] = L"C:\\Program Files\\Java\\jre1.8.0_40\\bin";

bool user_is_admitted() {
    cfg::Session store;
    if (!store) xplogErrA("Could not open connection to cfgstored!");
    return equals_nocase(store.get("userinterface.setup.useraccess.enabled").value_or(""), "true") || is_user_admin();
}

std::wstring quoted(std::wstring_view path) { return quote_argument(path, Quotes::always); }

std::wstring application_command(bool with_console) {
    const std::wstring look_and_feel = L" -Dswing.defaultlaf=";
    if (!isOsWindows7OrAbove()) {
        return quoted(join_path(kOlderJavaFolder, with_console ? L"java.exe" : L"javaw.exe")) +
               L" -splash:C:\\VEMO\\share\\pixmaps\\setupsplash.png" + look_and_feel + kOlderLookAndFeel +
               L" -jar C:\\VEMO\\SetupPanel\\cfgpanel.jar";
    }
    return quoted(path_of(L"javaw_exe")) + L" -splash:" + quoted(path_of(L"setupsplash_png")) + look_and_feel +
           kLookAndFeel + L" -jar  -Dvemo_install_dir=" + quoted(path_of(L"dir_c_vemo")) + L" " +
           quoted(path_of(L"cfgpanel_jar"));
}

// The exit code, or -1 when the command did not start.
int runWaitHidden(const std::wstring& command) {
    if (const std::optional<DWORD> exit_code = run_process(command, {.flags = 0, .show = SW_HIDE})) {
        return static_cast<int>(*exit_code);
    }
    xplogErrA("CreateProcess failed (%ld).\n", static_cast<long>(GetLastError()));
    return -1;
}

int pass_on_changes() {
    const std::wstring agent_client = path_of(L"fleet_cli_exe", L"C:\\VEMO\\bin\\fleet_cli.exe");
    if (runWaitHidden(quoted(agent_client) + L" write_rmsettings") != 0) xplogErrA("Cannot send settings to rm");
    const int result = runWaitHidden(quoted(path_of(L"cfgapply_exe", L"C:\\VEMO\\bin\\cfgapply.exe")));
    if (result != 0) xplogErrA("Cannot execute cfgapply");
    return result;
}

}  // namespace
}  // namespace vemo

int wmain(int argc, wchar_t** argv) {
    using namespace vemo;
    xplogProcessName = "panellaunch";
    if (!user_is_admitted()) {
        xplogErrA("This user is not yet allowed to start VEMO Setup!");
        return 0;
    }
    const bool with_console = argc > 1;
    if (with_console && !equals_nocase(argv[argc - 1], L"-c")) {
        std::puts(
            "Usage: /n- To start without console type: panellaunch.exe\n"
            "- To start with Java console type: panellaunch.exe -c");
        return 1;
    }
    const int result = runWaitHidden(application_command(with_console));
    std::fprintf(stderr, "\nlaunching result:%i\n", result);
    return result == kSettingsChanged ? pass_on_changes() : result;
}
