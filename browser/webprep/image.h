// The registry image that webprep fills and saves as one file for `reg import`.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "hostutil/reg_image.h"

namespace webprep {

// "HKEY_USERS\user\" and a path below the user's hive, which whoever imports the file mounts under that name.
std::wstring user_key(std::wstring_view below_hive);

// A key as the option tables write it: below the browser's key, below the hive when it begins with "Software\", or
// whole when it begins with "HKEY_LOCAL_MACHINE\".
std::wstring table_key(std::wstring_view column);

// Owns the keys; each call gives 0 or the image's -1, and the last write of a value wins.
class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { xp_reg_free(keys_); }

    int create_key(const std::wstring& path);
    int set_text(const std::wstring& path, const std::wstring& name, std::wstring_view text, DWORD type = REG_SZ);
    int set_dword(const std::wstring& path, const std::wstring& name, DWORD number);
    int set_binary(const std::wstring& path, const std::wstring& name, std::string_view bytes);

    // 0, or the result of xp_reg_save.
    int save(const std::wstring& file) const { return xp_reg_save(keys_, file.c_str()); }
    [[nodiscard]] const xp_reg_key* keys() const { return keys_; }

private:
    xp_reg_key* keys_ = nullptr;
};

}  // namespace webprep
