#include "tray/info/page_texts.h"

#include <algorithm>

namespace tray {
namespace {

constexpr TextFont kProductIdFont{25, false};
constexpr TextFont kLabelFont{14, true};
constexpr TextFont kValueFont{14, false};
constexpr TextFont kHeadingFont{16, true};
constexpr TextFont kCheckFont{16, false};

std::wstring megabytes(uint64_t bytes) { return std::to_wstring(bytes >> 20) + L" MB"; }

std::wstring line(const std::wstring& label, const std::wstring& value) { return label + L": " + value; }

void addField(PanelTexts& texts, winkit::Point labelAt, const std::wstring& label, int valueX,
              const std::wstring& value) {
    texts.push_back({labelAt, label, kLabelFont});
    texts.push_back({{valueX, labelAt.y}, value, kValueFont});
}

PlacedText status(const InfoLabels& labels, int y, bool passed) {
    return {{320, y}, passed ? labels.ok : labels.notAvailable, kCheckFont, passed ? Ink::green : Ink::red};
}

// Returns the top of the row that follows.
int addAdapterChecks(PanelTexts& texts, const InfoLabels& labels, const AdapterReport& report, int y) {
    constexpr int kRowHeight = 30;
    if (!report.name) return y + kRowHeight;
    texts.push_back({{55, y}, *report.name, kCheckFont});
    const auto addCheck = [&](const std::wstring& label, const std::wstring& address, bool reachable) {
        y += kRowHeight;
        texts.push_back({{85, y}, label, kCheckFont});
        texts.push_back({{220, y}, address, kCheckFont});
        texts.push_back(status(labels, y, reachable));
    };
    if (report.dns1) addCheck(labels.dnsServer, *report.dns1, report.dns1Reachable);
    if (report.dns2) addCheck(labels.dnsServer, *report.dns2, report.dns2Reachable);
    if (report.gateway && !report.gateway->empty()) {
        addCheck(labels.defaultGateway, *report.gateway, report.gatewayReachable);
    }
    return y + kRowHeight;
}

std::wstring totalUsageText(const InfoLabels& labels, int64_t milliseconds) {
    const auto part = [](int64_t count, const std::wstring& unit) { return std::to_wstring(count) + L" " + unit; };
    const int64_t seconds = milliseconds / 1000;
    const int64_t minutes = seconds / 60;
    const int64_t hours = minutes / 60;
    const int64_t days = hours / 24;
    return part(days / 7, labels.weeks) + L" " + part(days % 7, labels.days) + L" " + part(hours % 24, labels.hours) +
           L" " + part(minutes % 60, labels.minutes) + L" " + part(seconds % 60, labels.seconds);
}

}  // namespace

PanelTexts productPanelTexts(const Product& product, bool isAgentProduct) {
    return {{{100, 60}, product.id, kProductIdFont, isAgentProduct ? Ink::lightGrey : Ink::black}};
}

PanelTexts detailsPanelTexts(const InfoLabels& labels, const Product& product, const HardwareFacts& facts,
                             const Machine& machine) {
    PanelTexts texts;
    addField(texts, {30, 25}, labels.copyright, 110, product.copyright);
    addField(texts, {30, 50}, labels.website, 110, product.website);
    addField(texts, {30, 75}, labels.productId, 110, product.id);
    addField(texts, {30, 100}, labels.version, 110, product.version);
    addField(texts, {270, 25}, labels.hostname, 410, machine.hostname);
    addField(texts, {270, 50}, labels.cpuSpeed, 410, facts.cpuSpeed);
    addField(texts, {270, 75}, labels.memory, 410, megabytes(machine.memoryBytes));
    addField(texts, {270, 100}, labels.flash, 410, megabytes(machine.diskBytes));
    return texts;
}

PanelTexts adapterPanelTexts(const InfoLabels& labels, const std::vector<Adapter>& adapters) {
    constexpr size_t kShownAdapters = 3;
    PanelTexts texts;
    for (size_t i = 0; i < std::min(adapters.size(), kShownAdapters); ++i) {
        const int y = 40 * static_cast<int>(i);
        addField(texts, {30, y}, labels.networkInterface, 120, shortDescription(adapters[i]));
        addField(texts, {35, y + 18}, labels.ipAddress, 120, adapters[i].address);
        addField(texts, {200, y + 18}, labels.macAddress, 285, adapters[i].mac);
    }
    return texts;
}

PanelTexts headerTexts(const std::wstring& header) { return {{{100, 10}, header, std::nullopt}}; }

PanelTexts networkInfoTexts(const InfoLabels& labels, bool serverAvailable, const std::vector<AdapterReport>& reports) {
    constexpr size_t kAdapterPlaces = 2;
    PanelTexts texts{{{30, 25}, labels.availabilityCheck, kHeadingFont},
                     {{55, 65}, labels.managementServer, kCheckFont},
                     status(labels, 65, serverAvailable)};
    int y = 95;
    for (size_t i = 0; i < std::min(reports.size(), kAdapterPlaces); ++i) {
        const AdapterReport& report = reports[i];
        if (report.address && report.address != L"127.0.0.1") y = addAdapterChecks(texts, labels, report, y);
    }
    return texts;
}

TreeLines productGroup(const InfoLabels& labels, const Product& product) {
    return {line(labels.productName, product.name), line(labels.productId, product.id),
            line(labels.copyright, product.copyright), line(labels.website, product.website),
            line(labels.version, product.version)};
}

TreeLines hardwareGroup(const InfoLabels& labels, const HardwareFacts& facts, const Machine& machine) {
    return {line(labels.cpuVersion, facts.cpuVersion), line(labels.cpuSpeed, facts.cpuSpeed),
            line(labels.memory, megabytes(machine.memoryBytes)), line(labels.flash, megabytes(machine.diskBytes)),
            line(labels.model, facts.model)};
}

TreeLines networkGroup(const InfoLabels& labels, const std::wstring& hostname, const std::vector<Adapter>& adapters) {
    TreeLines lines{line(labels.hostname, hostname)};
    for (const Adapter& adapter : adapters) {
        const std::wstring name = line(labels.networkInterface, adapter.description);
        const size_t instanceNumber = name.find(L'#');
        lines.push_back(name.substr(0, instanceNumber != std::wstring::npos ? instanceNumber : name.find(L" - ")));
        lines.push_back(line(labels.ipAddress, adapter.address));
        lines.push_back(line(labels.macAddress, adapter.mac));
    }
    return lines;
}

TreeLines uptimeGroup(const InfoLabels& labels, const Uptime& uptime) {
    const std::wstring usage =
        uptime.totalMilliseconds ? totalUsageText(labels, *uptime.totalMilliseconds) : L"Unknown total usage time";
    return {line(labels.totalUsage, usage),
            line(labels.lastBoot, uptime.lastBoot.value_or(L"Unknown last boot time")) + L" (UTC)"};
}

}  // namespace tray
