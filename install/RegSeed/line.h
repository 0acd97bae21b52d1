// The line grammar of the input and backup files; docs/registry-seeding.md describes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/registry.h"

namespace vemo::regseed {

enum class Mark { none, ignored, minus, plus };

struct RegLine {
    std::wstring label;
    Mark mark = Mark::none;
    std::wstring root;
    std::wstring key;
    std::wstring type;
    std::wstring name;  // "@" is the default value; empty is the key itself
    std::wstring data;
    bool x64 = false;
    bool wes7 = false;
    std::optional<RegValue> exact;  // of a backup line whose value the four types cannot spell

    [[nodiscard]] HKEY hive() const;
    [[nodiscard]] RegView view() const { return x64 ? RegView::x64 : RegView::x32; }
    [[nodiscard]] std::wstring path() const { return root + L"\\" + key; }
    [[nodiscard]] std::wstring value_name() const { return name == L"@" ? L"" : name; }
    [[nodiscard]] RegValue value() const;

    // The key up to its first backslash, and what follows that.
    [[nodiscard]] std::wstring first_part() const { return key.substr(0, key.find(L'\\')); }
    [[nodiscard]] std::wstring key_rest() const;

    [[nodiscard]] bool deletes_key() const { return mark == Mark::minus && name.empty(); }
    // Equal for all lines that address the same value in the same view; a 32-bit Windows has one.
    [[nodiscard]] std::wstring identity() const;
    // The same operation on another key.
    [[nodiscard]] RegLine at(std::wstring other_root, std::wstring other_key) const;
};

[[nodiscard]] std::wstring label_of(std::wstring_view text);

// Nothing for a malformed line, an unknown root, or a line that would act on a whole hive.
[[nodiscard]] std::optional<RegLine> parse_line(std::wstring_view text);
[[nodiscard]] std::optional<RegLine> parse_backup_line(std::wstring_view text);

// Without its mark and its WES7 condition.
[[nodiscard]] std::wstring format_line(const RegLine& line);
// The line from which parse_backup_line gives back exactly this value.
[[nodiscard]] std::wstring format_backup_line(RegLine line, const RegValue& old_value);

// The data with {app}, {config}, {ramdrive} and {wfs} replaced, for the kind of installation "VEMO" or "DIRUV".
[[nodiscard]] std::wstring replace_placeholders(std::wstring data, const std::wstring& folder, std::wstring_view kind);

}  // namespace vemo::regseed
