#include "tray/info/page_texts.h"

#include <gmock/gmock.h>

#include "base/text.h"

namespace tray {
namespace {

using testing::Contains;
using testing::ElementsAre;

const InfoLabels kLabels = loadInfoLabels([](const wchar_t*, const wchar_t* fallback) { return fallback; });

const std::vector<Adapter> kAdapters{
    {L"Wired - Packet Scheduler", L"10.0.0.1", L"", L"00-01"},
    {L"Wired #2 - Packet Scheduler", L"10.0.0.2", L"", L"00-02"},
    {L"Radio", L"10.0.0.3", L"", L"00-03"},
    {L"Tunnel", L"0.0.0.0", L"", L"00-04"},
};

std::vector<std::wstring> placed(const PanelTexts& texts) {
    std::vector<std::wstring> lines;
    for (const PlacedText& text : texts) {
        const wchar_t* ink = text.ink == Ink::green ? L" green" : text.ink == Ink::red ? L" red" : L"";
        lines.push_back(vemo::format(L"%d,%d %s%s", text.origin.x, text.origin.y, text.text.c_str(), ink));
    }
    return lines;
}

TEST(PageTexts, TheTooltipHoldsTwoAdapters) {
    EXPECT_EQ(composeTooltip({kAdapters[0]}), L"Wired\n 10.0.0.1");
    EXPECT_EQ(composeTooltip(kAdapters), L"Wired\n 10.0.0.1\n\nWired #2 - Packet Scheduler\n 10.0.0.2\n\n");
    EXPECT_EQ(lastAssignedAddress(kAdapters), L"10.0.0.3");
    EXPECT_EQ(lastAssignedAddress({kAdapters[3]}), std::nullopt);
}

TEST(PageTexts, ThePanelHoldsThreeAdaptersAndTheTreeAll) {
    const auto panel = placed(adapterPanelTexts(kLabels, kAdapters));
    EXPECT_THAT(panel, Contains(L"120,0 Wired"));
    EXPECT_THAT(panel, Contains(L"120,40 Wired #2 - Packet Scheduler"));
    EXPECT_EQ(panel.back(), L"285,98 00-03");

    const TreeLines tree = networkGroup(kLabels, L"kiosk", kAdapters);
    EXPECT_EQ(tree.at(1), L"Networkinterface: Wired");
    EXPECT_EQ(tree.at(4), L"Networkinterface: Wired ");
    EXPECT_EQ(tree.back(), L"MAC Address: 00-04");
}

TEST(PageTexts, LargeNumbersDoNotWrap) {
    const Machine machine{.memoryBytes = 8ULL << 30, .diskBytes = 5ULL << 40};
    EXPECT_THAT(hardwareGroup(kLabels, {}, machine),
                testing::IsSupersetOf({L"RAM: 8192 MB", L"CompactFlash Size: 5242880 MB"}));
    EXPECT_THAT(
        uptimeGroup(kLabels, {53 * 604'800'000LL + 90'061'000, L"today"}),
        ElementsAre(L"Total usage: 53 week(s) 1 day(s) 1 hour(s) 1 minute(s) 1 second(s)", L"Last boot: today (UTC)"));
}

TEST(PageTexts, ChecksFollowEachOtherInTwoPlaces) {
    const AdapterReport loopback{.name = L"Loopback", .address = L"127.0.0.1"};
    const AdapterReport lan{.name = L"LAN",
                            .address = L"10.0.0.1",
                            .dns1 = L"10.0.0.53",
                            .gateway = L"10.0.0.254",
                            .gatewayReachable = true};
    const AdapterReport wlan{.name = L"WLAN", .address = L"10.1.0.1", .gateway = L""};

    EXPECT_THAT(placed(networkInfoTexts(kLabels, false, {lan, wlan, lan})),
                ElementsAre(L"30,25 Availability Check", L"55,65 Fleetdeck", L"320,65 NOT AVAILABLE red", L"55,95 LAN",
                            L"85,125 DNS Server:", L"220,125 10.0.0.53", L"320,125 NOT AVAILABLE red",
                            L"85,155 Default Gateway:", L"220,155 10.0.0.254", L"320,155 OK green", L"55,185 WLAN"));
    EXPECT_THAT(placed(networkInfoTexts(kLabels, true, {loopback, wlan, lan})),
                ElementsAre(testing::_, testing::_, L"320,65 OK green", L"55,95 WLAN"));
}

}  // namespace
}  // namespace tray
