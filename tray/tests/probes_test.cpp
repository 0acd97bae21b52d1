#include "tray/network/probes.h"

#include <winsock2.h>
// windns.h and iphlpapi.h need the types of winsock2.h.
#include <gtest/gtest.h>
#include <iphlpapi.h>
#include <windns.h>

#include <algorithm>
#include <future>

#include "base/encoding.h"
#include "base/files.h"
#include "base/handles.h"
#include "hostutil/convenience.h"

namespace {

const vemo::UniqueHandle silentServerAsked = vemo::make_event();
ULONG adapterQueryFailure = ERROR_SUCCESS;

}  // namespace

// Takes the place of the system's adapter query, which it asks unless a failure is set.
ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO adapters, PULONG size) {
    static const auto system =
        vemo::find_export<ULONG(WINAPI*)(PIP_ADAPTER_INFO, PULONG)>(LoadLibraryW(L"iphlpapi.dll"), "GetAdaptersInfo");
    return adapterQueryFailure != ERROR_SUCCESS ? adapterQueryFailure : system(adapters, size);
}

// Takes the place of the system's resolver: the last byte of the server's address chooses its behaviour.
DNS_STATUS WINAPI DnsQuery_A(PCSTR name, WORD type, DWORD options, PIP4_ARRAY servers, PDNS_RECORD*, PVOID*) {
    EXPECT_STREQ(name, "test.test.test");
    EXPECT_EQ(type, DNS_TYPE_A);
    EXPECT_EQ(options, DWORD{DNS_QUERY_BYPASS_CACHE});
    switch (ntohl(servers->AddrArray[0]) & 0xFF) {
        case 1:
            return ERROR_SUCCESS;
        case 2:
            return DNS_ERROR_RCODE_NAME_ERROR;
        case 3:
            return DNS_ERROR_RCODE_REFUSED;
        default:
            SetEvent(silentServerAsked.get());
            return static_cast<DNS_STATUS>(SleepEx(INFINITE, FALSE));
    }
}

namespace tray {
namespace {

TEST(Probes, AServerThatDeniesTheNameIsReachable) {
    EXPECT_TRUE(probeDnsServer(L"10.0.0.1"));
    EXPECT_TRUE(probeDnsServer(L"10.0.0.2"));
    EXPECT_FALSE(probeDnsServer(L"10.0.0.3"));
    EXPECT_FALSE(probeDnsServer(L"fe80::1"));
}

TEST(Probes, ASilentServerIsGivenUpAndBlocksOthersOnlyMeanwhile) {
    auto silent = std::async(std::launch::async, probeDnsServer, L"10.0.0.4");
    ASSERT_TRUE(vemo::is_signalled(silentServerAsked.get(), 60'000));
    EXPECT_FALSE(probeDnsServer(L"10.0.0.1"));
    EXPECT_FALSE(silent.get());
    EXPECT_TRUE(probeDnsServer(L"10.0.0.1"));
}

TEST(Probes, ReportTheTestDevicesAdapter) {
    for (const bool checkDns : {true, false}) {
        const std::vector<AdapterReport> reports = collectAdapterReports(checkDns);
        const auto wired = std::ranges::find(reports, L"192.0.2.10", &AdapterReport::address);
        ASSERT_NE(wired, reports.end());
        EXPECT_EQ(wired->mac, L"02-00-5E-10-00-0A");
        EXPECT_EQ(wired->dns1, L"127.0.0.1");
        EXPECT_EQ(wired->dns1Reachable, checkDns);
        EXPECT_EQ(wired->gateway, L"192.0.2.1");
        EXPECT_TRUE(wired->gatewayReachable);
    }
    EXPECT_EQ(gatewayForAddress(L"192.0.2.99"), std::nullopt);
}

TEST(Probes, TheGatewayLookupEndsItsMessageWithALineEnd) {
    adapterQueryFailure = ERROR_NOT_SUPPORTED;
    EXPECT_EQ(gatewayForAddress(L"192.0.2.10"), std::nullopt);
    adapterQueryFailure = ERROR_SUCCESS;
    EXPECT_EQ(gatewayForAddress(L"192.0.2.10"), L"192.0.2.1");
    const std::wstring log = vemo::decode_text(vemo::read_file(vemo::path_of(L"xplog_txt")).value_or(""));
    EXPECT_NE(log.find(L"devicetray ERROR GetAdaptersInfo failed with error: 50\n\n"), log.npos);
}

}  // namespace
}  // namespace tray
