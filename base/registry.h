// The registry with values of any length. A read that gives nothing leaves its reason in the last error:
// ERROR_FILE_NOT_FOUND means absent, anything else failed. Writes return the Windows error code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/handles.h"

namespace vemo {

enum class RegView : REGSAM { native = 0, x32 = KEY_WOW64_32KEY, x64 = KEY_WOW64_64KEY };

struct RegValue {
    DWORD type = REG_NONE;
    std::string bytes;

    static RegValue of_text(std::wstring_view text, DWORD type = REG_SZ);
    static RegValue of_texts(const std::vector<std::wstring>& texts);
    static RegValue of_dword(DWORD number);

    // The data as text, up to the first terminator if it has one.
    std::wstring text() const;
    // The data as the strings of a REG_MULTI_SZ.
    std::vector<std::wstring> texts() const;

    bool is_text() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
    bool operator==(const RegValue&) const = default;
};

UniqueKey open_key(HKEY root, const std::wstring& path, REGSAM access, RegView view = RegView::native);
UniqueKey create_key(HKEY root, const std::wstring& path, REGSAM access, RegView view = RegView::native);

// An empty name is the default value of the key.
std::optional<RegValue> read_value(HKEY key, const std::wstring& name);
std::optional<RegValue> read_value(HKEY root, const std::wstring& path, const std::wstring& name,
                                   RegView view = RegView::native);

// A REG_SZ or REG_EXPAND_SZ, unexpanded. A value of another type fails with ERROR_UNSUPPORTED_TYPE.
std::optional<std::wstring> read_text(HKEY root, const std::wstring& path, const std::wstring& name,
                                      RegView view = RegView::native);
std::optional<DWORD> read_dword(HKEY root, const std::wstring& path, const std::wstring& name,
                                RegView view = RegView::native);

LSTATUS write_value(HKEY key, const std::wstring& name, const RegValue& value);

// These three create the key when it is missing.
LSTATUS write_value(HKEY root, const std::wstring& path, const std::wstring& name, const RegValue& value,
                    RegView view = RegView::native);
LSTATUS write_text(HKEY root, const std::wstring& path, const std::wstring& name, std::wstring_view text,
                   RegView view = RegView::native);
LSTATUS write_dword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD number,
                    RegView view = RegView::native);

LSTATUS delete_value(HKEY root, const std::wstring& path, const std::wstring& name, RegView view = RegView::native);

// Deletes the key with all below it. Refuses a path that names the root itself.
LSTATUS delete_key_tree(HKEY root, const std::wstring& path, RegView view = RegView::native);

// In the registry's order. Empty for a key that is not open.
std::vector<std::wstring> subkey_names(HKEY key);
std::vector<std::wstring> value_names(HKEY key);
// Each value's name and data, one registry call for each value where value_names and read_value take two.
std::vector<std::pair<std::wstring, RegValue>> read_values(HKEY key);

}  // namespace vemo
