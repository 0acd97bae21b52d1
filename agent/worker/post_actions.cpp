#include <windows.h>

#include <string>

#include "agent/common/dispatch.h"
#include "agent/common/questions.h"
#include "agent/worker/worker.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"
#include "hostutil/files.h"
#include "hostutil/logging.h"
#include "hostutil/os.h"
#include "hostutil/pipes.h"
#include "hostutil/process.h"
#include "hostutil/system.h"

namespace vemo::agent {
namespace {

constexpr const char* kQuestions = "userinterface.rmagent.displaynames.";

int run(const std::wstring& command_line) { return xp_sysexec_block(command_line.c_str(), XP_WAIT); }

std::wstring program(const wchar_t* key, const wchar_t* before_windows7) {
    return quote_argument(path_of(key, before_windows7), Quotes::always);
}
std::wstring program(const wchar_t* key) { return quote_argument(path_of(key), Quotes::always); }

void delete_all_in(const wchar_t* key) {
    const std::wstring pattern = path_of(key) + L"\\*.*";
    // The helper answers 1 when it found something to delete.
    if (xpDeleteFilesRegEx(pattern.c_str()) == 0) xplogErrA("Could not delete files: %s", to_utf8(pattern).c_str());
}

// Runs unless the user said no.
bool unless_declined(const char* question) { return ask_user(std::string(kQuestions) + question) != Answer::no; }
// Runs only on a yes, or when nobody is to be asked.
bool when_agreed(const char* question) {
    const Answer answer = ask_user(std::string(kQuestions) + question);
    return answer == Answer::yes || answer == Answer::switched_off;
}

void factory_reset() {
    if (isOPX()) {
        delete_all_in(L"e_data_path");
        delete_all_in(L"e_data_vmo");
        const std::wstring generator =
            program(L"vemo_tc_cert_generator_exe") + L" " + quote_argument(path_of(L"tc_cert_conf"), Quotes::always);
        run(generator.substr(0, 259));
        // Empty profiles: the store starts again from the definitions alone.
        create_marker(path_of(L"group_ini"));
        create_marker(path_of(L"setup_ini"));
    } else {
        const std::wstring tool = program(L"diskattach_exe", L"C:\\VEMO\\config\\bin\\diskattach.exe");
        run(tool + L" mount");
        create_marker(path_of(L"resetfirmware_ini", L"D:\\data\\resetfirmware.ini"));
        run(tool + L" umount");
    }
    exit_windows(2);
}

void partial_update(agent_session& session) {
    std::wstring command_line = program(L"patchrun_exe", L"C:\\VEMO\\bin\\patchrun.exe");
    const Text url = std::move(session.partial_update_url);
    session.partial_update_url.reset();
    if (url && !url->empty()) command_line += L" " + quote_argument(from_utf8(*url), Quotes::always);
    run(command_line);
}

}  // namespace

int exit_windows(int mode) {
    if (winsys_set_privilege("SeShutdownPrivilege") != 0 ||
        !ExitWindowsEx(static_cast<UINT>((mode == 2 ? EWX_REBOOT : EWX_SHUTDOWN) | EWX_FORCE), 0))
        return static_cast<int>(GetLastError());
    return 0;
}

void run_post_actions(agent_session& session) {
    const auto wanted = [&](std::uint32_t bit) { return (session.post_actions & bit) != 0; };
    if (wanted(POSTACTION_FACTORY_RESET) && unless_declined("resetquestion")) factory_reset();
    if (wanted(POSTACTION_FIRMWARE_UPDATE) && unless_declined("updatequestion"))
        run(program(L"update_exe", L"C:\\VEMO\\bin\\update.exe"));
    if (wanted(POSTACTION_PARTIAL_UPDATE) && when_agreed("updatequestion")) partial_update(session);
    if (wanted(POSTACTION_REBOOT) && unless_declined("rebootquestion")) exit_windows(2);
    if (wanted(POSTACTION_SUSPEND) && unless_declined("suspendquestion"))
        run(program(L"suspend_exe", L"C:\\VEMO\\config\\bin\\suspend.exe") + L" /force");
    if (wanted(POSTACTION_SHUTDOWN) && unless_declined("shutdownquestion")) exit_windows(1);
    if (wanted(POSTACTION_CONFIG_CHANGE) && when_agreed("configchangequestion"))
        run(program(L"cfgapply_exe", L"C:\\VEMO\\bin\\cfgapply.exe"));
}

}  // namespace vemo::agent
