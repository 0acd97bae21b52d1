#include "tools/NicInventory/ethernet_devices.h"

#include <gmock/gmock.h>

namespace tools {
namespace {

TEST(EthernetDevices, TheMakersComeFirstAndOnlyWiredOnesWithAnAddressCount) {
    const MacAddress radio{0, 0, 0, 0, 0, 0xB7};
    const std::vector<Adapter> adapters{
        {Medium::ethernet, MacAddress{0, 0, 0, 0, 0, 1}, true, "NCP Secure Client Virtual NDIS6 Adapter"},
        {Medium::wlan, MacAddress{0x02, 0x56, 0x45, 0, 0, 2}, true},
        {Medium::ethernet, MacAddress{0x0A, 0x56, 0x45, 0, 0, 3}, false},
        {Medium::ethernet, MacAddress{0, 0, 0, 0, 0, 4}, false},
        {Medium::ethernet, MacAddress{0, 0, 0x12, 0x56, 0x45, 5}, true},
        {Medium::ethernet, radio, true},
        {Medium::ethernet, std::nullopt, true},
    };
    std::vector<std::string> listed;
    for (const auto& device : getEthernetNetworkDevices(adapters, {radio})) listed.push_back(device.mac.toStdString());
    EXPECT_THAT(listed, testing::ElementsAre("00:00:12:56:45:05", "0A:56:45:00:00:03", "00:00:00:00:00:01",
                                             "00:00:00:00:00:04"));
}

}  // namespace
}  // namespace tools
