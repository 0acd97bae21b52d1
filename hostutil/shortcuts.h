// Shell links. An existing link file is overwritten.
#pragma once

#include <windows.h>

extern "C" {

// An empty or null description, working folder or icon is left out, as are a show command below 1 and an icon with a
// negative index.
HRESULT createShortCut(const wchar_t* target, const wchar_t* arguments, const wchar_t* link, const wchar_t* description,
                       int show_command, const wchar_t* working_folder, const wchar_t* icon, int icon_index);

// Window mode 0 is normal, 1 minimised, 2 maximised; any other makes no link. A null icon is the target's.
// Logs a failure and always returns 0.
int create_shortcut(const wchar_t* target, const wchar_t* link, const wchar_t* arguments, const wchar_t* icon,
                    int window_mode);

// These expand environment variables in the paths, never in the arguments. `expand_working_folder` is 0 or 1.
void createShortcutExpandEnvVar(const wchar_t* target, const wchar_t* link, const wchar_t* arguments,
                                const wchar_t* icon, int window_mode);
HRESULT createShortcutFullExpandEnvVar(const wchar_t* target, const wchar_t* arguments, const wchar_t* link,
                                       const wchar_t* description, int show_command, const wchar_t* working_folder,
                                       const wchar_t* icon, int icon_index, int expand_working_folder);

// Delete the files that match a wildcard path. 1 when any matched, else 0.
int delete_desktop_session_shortcuts(const wchar_t* pattern);
int delete_startmenu_session_shortcuts(const wchar_t* pattern);
int delete_session_config_files(const wchar_t* pattern);
int deleteShortcutsExpandEnvVar(const wchar_t* pattern);
}
