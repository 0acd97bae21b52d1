// What the static build does differently with adapters, and the DHCP record.
#include "hostutil/net_interfaces.h"

#include <gtest/gtest.h>

#include "hostutil/adapters.h"
#include "hostutil/dhcp.h"
#include "hostutil/dhcp_state.h"
#include "hostutil/registry.h"
#include "hostutil/wlan.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

std::wstring key_of_real_adapter() {
    const IpTable<IP_INTERFACE_INFO> table(0, GetInterfaceInfo);
    return kNetworkClassKey + (L"\\" + std::wstring(std::wcschr(table->Adapter[0].Name, L'{')));
}

// Wine reports DHCP off for every adapter, so the list is made here.
TEST(DhcpState, IsTheFlagOfTheAdapterOfThatNameInAnyCase) {
    char wired_name[] = "{11111111-0000-0000-0000-000000000000}";
    char wireless_name[] = "{22222222-AAAA-0000-0000-000000000000}";
    IP_ADAPTER_ADDRESSES wired{}, wireless{};
    wired.AdapterName = wired_name;
    wired.Next = &wireless;
    wireless.AdapterName = wireless_name;
    wireless.Flags = IP_ADAPTER_DHCP_ENABLED;
    EXPECT_TRUE(dhcp_enabled_in(&wired, L"{22222222-aaaa-0000-0000-000000000000}"));
    EXPECT_FALSE(dhcp_enabled_in(&wired, L"{11111111-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(dhcp_enabled_in(&wired, L"{33333333-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(dhcp_enabled_in(nullptr, L"{22222222-aaaa-0000-0000-000000000000}"));
}

TEST(NarrowAdapters, AreCountedAndRemovedWithTheirKey) {
    const std::wstring key = key_of_real_adapter();
    write_text(HKEY_LOCAL_MACHINE, key + L"\\Connection", L"PnpInstanceID", L"USB\\1");
    winifaceA record;
    EXPECT_EQ(winiface_get_by_type_numberA(0, 2, 1, &record), ERROR_NOT_FOUND);
    ASSERT_EQ(winiface_get_by_type_numberA(0, 2, 0, &record), 0);
    EXPECT_STREQ(record.pnp_id, "USB\\1");
    char* address = nullptr;
    ASSERT_EQ(winiface_ipaddr_to_stringA(&record, &address), 0);
    EXPECT_STREQ(MallocPtr<char>(address).get(), "192.0.2.10");

    write_dword(HKEY_LOCAL_MACHINE, key + L"\\Connection", L"MediaSubType", 2);
    devid_listA* ids = add_to_devid_listA(nullptr, "USB\\1");
    EXPECT_EQ(get_wlan_diidA(&ids), 0);
    EXPECT_EQ(ids->next, nullptr) << "an id is listed once";
    EXPECT_EQ(add_to_devid_listA(ids, std::string(300, 'x').c_str()), nullptr);
    free_devid_listA(ids);

    EXPECT_EQ(reg_DelNetworkKey(kNetworkClassKey, nullptr, nullptr, 1), 0);
    EXPECT_FALSE(winreg_key_exists(HKEY_LOCAL_MACHINE, key.c_str()));
}

TEST(Dhcp, OptionNeedsRoomForItsTerminator) {
    BYTE option[] = {'a', 'b', 'c'};
    const dhcp_request request{.params = {.Data = option, .nBytesData = sizeof option}};
    char text[] = "????";
    EXPECT_EQ(dhcp_client_get_option(&request, text, 3), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(dhcp_client_get_option(&request, text, 4), 0);
    EXPECT_STREQ(text, "abc");
}

}  // namespace
