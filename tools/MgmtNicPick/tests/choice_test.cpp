#include "tools/MgmtNicPick/choice.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

constexpr bool kUp = true, kDown = false;

MacAddress mac(unsigned char last) { return {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last}; }
Adapter wired(unsigned char last, bool up, const char* name = "") { return {Medium::ethernet, mac(last), up, name}; }
Adapter wlan(unsigned char last, bool up, const char* name = "") { return {Medium::wlan, mac(last), up, name}; }

TEST(ManagementAdapter, IsTheLastOfTheBestKind) {
    const char* const vpn = "ncp secure client virtual NDIS6 adapter";
    const char* const wifiDirect = "Microsoft Wi-Fi Direct Virtual Adapter";
    const unsigned char radio = 0xB7;
    const std::pair<std::vector<Adapter>, std::string> cases[] = {
        {{wired(1, kUp), wired(0x5E, kUp), wired(3, kDown)}, "Ethernet 001A2B3C4D5E"},
        {{wired(1, kDown), wired(2, kDown), wlan(3, kUp)}, "Ethernet 001A2B3C4D02"},
        {{wlan(1, kUp), wlan(2, kDown)}, "WLAN 001A2B3C4D01"},
        {{wlan(1, kDown), wlan(2, kDown)}, "WLAN 001A2B3C4D02"},
        {{wlan(1, kDown), wired(2, kUp, vpn), wlan(3, kUp, vpn), wlan(4, kUp, wifiDirect)}, "WLAN 001A2B3C4D01"},
        {{wired(1, kUp, wifiDirect)}, "Ethernet 001A2B3C4D01"},
        {{wired(radio, kUp), wlan(radio, kUp)}, "none"},
        {{{Medium::other, mac(1), kUp}, {Medium::ethernet, std::nullopt, kUp}}, "none"},
        {{}, "none"},
    };
    for (const auto& [adapters, expected] : cases) {
        const auto chosen = chooseDevice(getKrtNetworkDevices(adapters, {mac(radio)}));
        EXPECT_EQ(chosen ? (chosen->type + ' ' + chosen->mac).toStdString() : "none", expected);
    }
}

}  // namespace
}  // namespace tools
