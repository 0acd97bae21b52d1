// What webprep leaves besides the registry file: the browser shortcuts, the check of the browser's installation and
// the zone command for the user's session.
#pragma once

#include <optional>
#include <string>

#include "browser/webprep/settings.h"

namespace webprep {

// The browser's program, unexpanded: what the check looks for and what the links show as their icon.
inline constexpr wchar_t kBrowserProgram[] = L"%PROGRAMFILES%\\Internet Explorer\\iexplore.exe";

// The text with its environment variables expanded, or nothing when that fails.
std::optional<std::wstring> expanded(const std::wstring& text);

// Deletes every "*(IE).lnk" of the common start menu, public desktop and Startup folder.
void remove_browser_shortcuts();

// Links to the application starter where the store asks for them, named after the session.
void create_browser_shortcuts(Settings& settings);

// Whether Internet Explorer 11 is installed; every missing part is logged.
bool check_prerequisites();

// One UTF-16 line, the command quoted, in a new file. 0, or -1 when the file cannot be written.
int write_zone_command(const std::wstring& command, const std::wstring& path);

}  // namespace webprep
