// File operations that succeed on files in use by handing them to Windows for the next boot.
// Each returns 0 or -1 with the reason in the last error, and sets `pending` when the next boot finishes it.
#pragma once

#include <windows.h>

#include <string>

namespace vemo::update {

int fs_delete_file(const std::string& path, bool& pending);
// Removes a junction or link itself, never what it points to.
int fs_remove_tree(const std::string& folder, bool& pending);
int fs_remove_path(const std::string& path, bool& pending);
// Checks the source before it removes anything in the destination's place.
int fs_move_path(const std::string& source, const std::string& destination, bool& pending);
// 0 when the folder is there afterwards, else the Windows error.
DWORD fs_make_dirs(const std::string& folder);

}  // namespace vemo::update
