#include <gmock/gmock.h>

#include "devservices/wifiprofd/adapter_list.h"
#include "devservices/wifiprofd/netsh_lines.h"

namespace devservices {
namespace {

TEST(AdapterList, ANewAdapterWaitsWhileAConfiguredOneIsPresent) {
    AdapterList list;
    list.begin_detection();
    list.mark_present("{A}");
    EXPECT_EQ(list.detection_result(), 1);
    list.adapters()[0].configured = true;

    list.begin_detection();
    list.mark_present("{B}");
    list.mark_present("{A}");
    EXPECT_EQ(list.detection_result(), 0);

    // Once the configured one is gone the new one is due; the old one stays configured in its place.
    list.begin_detection();
    list.mark_present("{B}");
    list.mark_present("{a}");
    EXPECT_EQ(list.detection_result(), 2);
    ASSERT_EQ(list.adapters().size(), 3u);
    EXPECT_EQ(list.adapters()[0].id, "{A}");
    EXPECT_TRUE(list.adapters()[0].configured);
    EXPECT_FALSE(list.adapters()[0].present);
}

TEST(NetshLines, TakeOnlyAddressesAndKeepTheConnectionNameOneWord) {
    for (const char* address : {"192.0.2.10", "0.0.0.0", "255.255.255.0"}) EXPECT_TRUE(is_ipv4_address(address));
    for (const char* text : {"", "192.0.2", "192.0.2.256", "192.0.2.1 ", "192.0.2.01", "1.2.3.4.5", "a.b.c.d",
                             "192.0.2.1&calc", "192.0.2.-1", "+1.2.3.4"})
        EXPECT_FALSE(is_ipv4_address(text)) << text;

    const std::wstring netsh = L"C:\\Program Files\\netsh.exe";
    EXPECT_EQ(static_address_line(netsh, L"Wireless \"1\"", {"192.0.2.10", "255.255.255.0", "192.0.2.1"}),
              L"\"C:\\Program Files\\netsh.exe\" interface ip set address \"Wireless \\\"1\\\"\" source=static "
              L"addr=192.0.2.10 mask=255.255.255.0 gateway=192.0.2.1 gwmetric=1");
    EXPECT_EQ(static_address_line(L"netsh", L"WLAN", {"192.0.2.10", "255.255.255.0", std::nullopt}),
              L"netsh interface ip set address \"WLAN\" source=static addr=192.0.2.10 mask=255.255.255.0");
    EXPECT_EQ(dns_line(L"netsh", L"WLAN", "192.0.2.53", 1, true),
              L"netsh interface ipv4 set dns \"WLAN\" source=static 192.0.2.53");
    EXPECT_EQ(dns_line(L"netsh", L"WLAN", "192.0.2.54", 2, false),
              L"netsh interface ip add dns \"WLAN\" 192.0.2.54 index=2");
}

}  // namespace
}  // namespace devservices
