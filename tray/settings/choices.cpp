#include "tray/settings/choices.h"

#include <algorithm>
#include <cstdint>

#include "base/text.h"

namespace tray {

bool isDottedAddress(std::wstring_view text) {
    const auto isByte = [](const std::wstring& part) { return part.size() <= 3 && vemo::parse_number<uint8_t>(part); };
    const std::vector<std::wstring> parts = vemo::split(text, L'.');
    return parts.size() == 4 && std::ranges::all_of(parts, isByte);
}

std::vector<std::wstring> splitRange(std::wstring_view range) {
    std::vector<std::wstring> items;
    size_t itemStart = 1;
    for (size_t i = 0; i < range.size(); ++i) {
        if (range[i] == L'[') itemStart = i + 1;
        if (range[i] == L']' && i >= itemStart) items.emplace_back(range.substr(itemStart, i - itemStart));
    }
    return items;
}

std::optional<size_t> findLast(const std::vector<std::wstring>& entries, std::wstring_view text) {
    for (size_t i = entries.size(); i > 0; --i) {
        if (entries[i - 1] == text) return i - 1;
    }
    return std::nullopt;
}

std::optional<DisplayMode> parseDisplayMode(std::wstring_view name) {
    const size_t at = name.rfind(L'@');
    if (at == std::wstring_view::npos || at == 0 || at + 1 == name.size()) return std::nullopt;
    return DisplayMode{std::wstring(name.substr(0, at)), std::wstring(name.substr(at + 1))};
}

}  // namespace tray
