// The rules of the three settings dialogs that need no window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tray {

// Four decimal parts from 0 to 255, divided by dots.
bool isDottedAddress(std::wstring_view text);

// The items of a range text such as "[a][b]". Text outside the brackets is ignored.
std::vector<std::wstring> splitRange(std::wstring_view range);

// The position of the last entry that equals the text.
std::optional<size_t> findLast(const std::vector<std::wstring>& entries, std::wstring_view text);

struct DisplayMode {
    std::wstring resolution;
    std::wstring frequency;

    // "1024x768@60"
    std::wstring name() const { return resolution + L"@" + frequency; }
};

// Divides a mode's name at its last "@". Nothing when there is none or a half would be empty.
std::optional<DisplayMode> parseDisplayMode(std::wstring_view name);

}  // namespace tray
