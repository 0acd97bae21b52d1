// The log and the flag files of the credential plug-ins.
#pragma once

#include <string>

#include "hostutil/convenience.h"

namespace vemo::logon {

// Each plug-in defines it, under its own name.
extern const Log kLog;

// A file or folder: by its path key, or on older systems below a folder of vemo.conf.
struct Place {
    const wchar_t* key;
    const wchar_t* older_folder;
    const wchar_t* older_name;

    // Empty when an older system's configuration lacks the folder.
    std::wstring path() const;
};

// Makes the file anew with only a byte-order mark in it. Logs a failure.
void create_empty_text_file(const std::wstring& path);

}  // namespace vemo::logon
