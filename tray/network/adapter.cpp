#include "tray/network/adapter.h"

#include <algorithm>

#include "base/text.h"

namespace tray {

std::wstring formatMac(std::span<const uint8_t> bytes) {
    std::vector<std::wstring> pairs;
    for (const uint8_t byte : bytes) pairs.push_back(vemo::format(L"%.2X", byte));
    return vemo::join(pairs, L"-");
}

std::wstring shortDescription(const Adapter& adapter) {
    const std::wstring& text = adapter.description;
    return text.find(L'#') == std::wstring::npos ? text.substr(0, text.find(L" - ")) : text;
}

std::wstring composeTooltip(const std::vector<Adapter>& adapters) {
    constexpr size_t kShownAdapters = 2;
    std::wstring text;
    for (size_t i = 0; i < std::min(adapters.size(), kShownAdapters); ++i) {
        text += shortDescription(adapters[i]) + L"\n " + adapters[i].address;
        if (i + 1 < adapters.size()) text += L"\n\n";
    }
    return text;
}

std::optional<std::wstring> lastAssignedAddress(const std::vector<Adapter>& adapters) {
    std::optional<std::wstring> address;
    for (const Adapter& adapter : adapters) {
        if (adapter.address != L"0.0.0.0") address = adapter.address;
    }
    return address;
}

}  // namespace tray
