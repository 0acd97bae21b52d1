// The exported DHCP check over a list of adapters made here, in the place of the IP helper's: Wine reports DHCP off
// for every adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "hostutil/dhcp_state.h"
#include "hostutil/net_checks.h"

namespace vemo::hostutil {

// A wired adapter and a wireless one with DHCP on, laid out in the caller's block as the IP helper does it.
ULONG list_adapter_addresses(ULONG, IP_ADAPTER_ADDRESSES* list, ULONG* size) {
    struct Block {
        IP_ADAPTER_ADDRESSES wired, wireless;
        char wired_name[39], wireless_name[39];
    };
    if (*size < sizeof(Block)) {
        *size = sizeof(Block);
        return ERROR_BUFFER_OVERFLOW;
    }
    auto* block = new (list) Block{};
    std::memcpy(block->wired_name, "{11111111-0000-0000-0000-000000000000}", 39);
    std::memcpy(block->wireless_name, "{22222222-AAAA-0000-0000-000000000000}", 39);
    block->wired = {.Next = &block->wireless, .AdapterName = block->wired_name};
    block->wireless = {.AdapterName = block->wireless_name, .Flags = IP_ADAPTER_DHCP_ENABLED};
    return NO_ERROR;
}

namespace {

TEST(DhcpCheck, AnswersTheFlagOfTheNamedAdapterWithOrWithoutBraces) {
    EXPECT_EQ(isDhcpEnabled(L"{22222222-aaaa-0000-0000-000000000000}"), 1);
    EXPECT_EQ(isDhcpEnabled(L"22222222-AAAA-0000-0000-000000000000"), 1);
    EXPECT_EQ(isDhcpEnabledA("22222222-aaaa-0000-0000-000000000000"), 1);
    EXPECT_EQ(isDhcpEnabled(L"{11111111-0000-0000-0000-000000000000}"), 0);
    EXPECT_EQ(isDhcpEnabled(L"33333333-0000-0000-0000-000000000000"), 0);
    EXPECT_EQ(isDhcpEnabled(nullptr), 0);
}

}  // namespace
}  // namespace vemo::hostutil
