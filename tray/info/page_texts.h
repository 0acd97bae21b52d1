// What the pages of the information window say and where, as plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tray/info/info_labels.h"
#include "tray/info/product_id.h"
#include "tray/network/adapter.h"
#include "winkit/geometry.h"

namespace tray {

struct TextFont {
    int height;
    bool underlined;
};

enum class Ink { black, lightGrey, green, red };

struct PlacedText {
    winkit::Point origin;
    std::wstring text;
    // Nothing stands for the system's font.
    std::optional<TextFont> font;
    Ink ink = Ink::black;
};

using PanelTexts = std::vector<PlacedText>;
using TreeLines = std::vector<std::wstring>;

struct Product {
    std::wstring name;
    std::wstring version;
    std::wstring copyright;
    std::wstring website;
    std::wstring id;
};

struct Machine {
    std::wstring hostname;
    uint64_t memoryBytes = 0;
    uint64_t diskBytes = 0;
};

struct Uptime {
    std::optional<int64_t> totalMilliseconds;
    std::optional<std::wstring> lastBoot;
};

PanelTexts productPanelTexts(const Product& product, bool isAgentProduct);
PanelTexts detailsPanelTexts(const InfoLabels& labels, const Product& product, const HardwareFacts& facts,
                             const Machine& machine);
// The panel has room for three adapters.
PanelTexts adapterPanelTexts(const InfoLabels& labels, const std::vector<Adapter>& adapters);
PanelTexts headerTexts(const std::wstring& header);
// The page has two places for adapters, and the loopback adapter uses one up without being shown.
PanelTexts networkInfoTexts(const InfoLabels& labels, bool serverAvailable, const std::vector<AdapterReport>& reports);

TreeLines productGroup(const InfoLabels& labels, const Product& product);
TreeLines hardwareGroup(const InfoLabels& labels, const HardwareFacts& facts, const Machine& machine);
TreeLines networkGroup(const InfoLabels& labels, const std::wstring& hostname, const std::vector<Adapter>& adapters);
TreeLines uptimeGroup(const InfoLabels& labels, const Uptime& uptime);

}  // namespace tray
