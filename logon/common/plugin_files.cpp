#include "logon/common/plugin_files.h"

#include "hostutil/files.h"

namespace vemo::logon {

std::wstring Place::path() const {
    if (isOsWindows7OrAbove()) return path_of(key);
    const std::optional<std::wstring> folder = configured_folder(older_folder);
    return folder ? *folder + older_name : L"";
}

void create_empty_text_file(const std::wstring& path) {
    if (!UniqueHandle(xpCreateUTF16File(path.c_str(), XP_FILE_CREATE))) kLog.error(L"Unable to create file: %s", path);
}

}  // namespace vemo::logon
