#include "tray/programs.h"

#include <windows.h>

#include <iterator>

#include "base/command_line.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "hostutil/process.h"
#include "hostutil/service_control.h"

namespace tray {
namespace {

int runFile(std::wstring_view path, const std::vector<std::wstring>& arguments) {
    // An unknown path key gives a blank, and Windows would then take the first argument for the program.
    if (vemo::trim(path).empty()) return -1;
    return xp_sysexec_block(vemo::command_line(path, arguments).c_str(), XP_WAIT);
}

}  // namespace

int run(const Program& program, const std::vector<std::wstring>& arguments) {
    return runFile(vemo::path_of(program.pathKey, program.builtInPath), arguments);
}

bool isAdministrator() {
    if (isOsWindows7OrAbove()) return runFile(vemo::path_of(L"admincheck_exe"), {}) == 1;
    wchar_t user[1024];
    DWORD capacity = std::size(user);
    return GetUserNameW(user, &capacity) && is_luser_admin(user);
}

}  // namespace tray
