// The line that the user's session runs to set the zones: one UTF-16 line in a file of its own.
#include <windows.h>

#include "base/handles.h"
#include "browser/webprep/session_files.h"
#include "hostutil/files.h"

namespace webprep {

int write_zone_command(const std::wstring& command, const std::wstring& path) {
    const vemo::UniqueHandle file(xpCreateUTF16File(path.c_str(), XP_FILE_CREATE));
    if (!file) return -1;
    return xpWriteUTF16Line(file.get(), (command + L"\n").c_str()) ? 0 : -1;
}

}  // namespace webprep
