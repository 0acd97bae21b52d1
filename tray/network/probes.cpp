#include "tray/network/probes.h"

#include <winsock2.h>
// These need the types of winsock2.h.
#include <iphlpapi.h>
#include <windns.h>

#include <atomic>
#include <iterator>
#include <memory>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/socket.h"
#include "base/text.h"
#include "hostutil/net_checks.h"
#include "tray/log.h"
#include "tray/network/adapter_query.h"
#include "tray/programs.h"

namespace tray {
namespace {

constexpr DWORD kProbeTimeoutMs = 2000;

// A server that denies the name has answered all the same.
bool queryTestName(const std::wstring& server) {
    IP4_ARRAY servers{1, {inet_addr(vemo::to_ansi(server).c_str())}};
    if (servers.AddrArray[0] == INADDR_NONE) return false;
    DNS_RECORD* records = nullptr;
    const DNS_STATUS status =
        DnsQuery_A("test.test.test", DNS_TYPE_A, DNS_QUERY_BYPASS_CACHE, &servers, &records, nullptr);
    if (records) DnsRecordListFree(records, DnsFreeRecordList);
    return status == ERROR_SUCCESS || status == DNS_ERROR_RCODE_NAME_ERROR;
}

// Owns its text, since its caller may have given up long before it ends.
DWORD WINAPI dnsProbeThread(void* serverText) {
    const std::unique_ptr<std::wstring> server(static_cast<std::wstring*>(serverText));
    return vemo::guarded(false, [&] { return queryTestName(*server); });
}

// A list of IP_ADAPTER_ADDRESSES; empty after a failure.
std::vector<std::byte> queryAdapterAddresses() {
    constexpr int kTries = 3;
    ULONG size = 15000;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::vector<std::byte> buffer(size);
        const ULONG error = GetAdaptersAddresses(AF_INET, GAA_FLAG_INCLUDE_PREFIX, nullptr,
                                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (error == ERROR_SUCCESS) return buffer;
        if (error != ERROR_BUFFER_OVERFLOW) break;
    }
    return {};
}

std::optional<std::wstring> addressText(const SOCKET_ADDRESS& address) {
    wchar_t text[64];
    DWORD capacity = std::size(text);
    if (WSAAddressToStringW(address.lpSockaddr, address.iSockaddrLength, nullptr, text, &capacity)) return std::nullopt;
    return text;
}

AdapterReport describe(const IP_ADAPTER_ADDRESSES& adapter) {
    AdapterReport report{.address = addressText(adapter.FirstUnicastAddress->Address)};
    if (adapter.FriendlyName) report.name = adapter.FriendlyName;
    if (adapter.PhysicalAddressLength) report.mac = formatMac({adapter.PhysicalAddress, adapter.PhysicalAddressLength});
    if (const auto* server = adapter.FirstDnsServerAddress) {
        report.dns1 = addressText(server->Address);
        if (server->Next) report.dns2 = addressText(server->Next->Address);
    }
    return report;
}

void probe(AdapterReport& report, bool checkDns) {
    report.dns1Reachable = checkDns && report.dns1 && probeDnsServer(*report.dns1);
    report.dns2Reachable = checkDns && report.dns2 && probeDnsServer(*report.dns2);
    if (report.name && report.address) report.gateway = gatewayForAddress(*report.address);
    report.gatewayReachable = report.gateway && ping_ip(report.gateway->c_str(), kProbeTimeoutMs) == 0;
}

}  // namespace

std::vector<AdapterReport> collectAdapterReports(bool checkDns) {
    const vemo::Winsock winsock;
    const std::vector<std::byte> addresses = queryAdapterAddresses();
    if (addresses.empty()) return {};
    std::vector<AdapterReport> reports;
    for (auto* next = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(addresses.data()); next; next = next->Next) {
        if (next->FirstUnicastAddress) probe(reports.emplace_back(describe(*next)), checkDns);
    }
    return reports;
}

bool probeDnsServer(const std::wstring& server) {
    static std::atomic_flag awaited;
    if (awaited.test_and_set()) return false;
    const vemo::ScopeExit endWaiting([] { awaited.clear(); });

    auto text = std::make_unique<std::wstring>(server);
    const vemo::UniqueHandle thread(CreateThread(nullptr, 0, dnsProbeThread, text.get(), 0, nullptr));
    if (!thread) {
        xplogErr(kLogName, L"CreateThread error: %i", GetLastError());
        return false;
    }
    std::ignore = text.release();
    DWORD answered = FALSE;
    return vemo::is_signalled(thread.get(), kProbeTimeoutMs) && GetExitCodeThread(thread.get(), &answered) && answered;
}

std::optional<std::wstring> gatewayForAddress(const std::wstring& address) {
    for (const Adapter& adapter : AdapterQuery(L"\n").list()) {
        if (vemo::equals_nocase(adapter.address, address)) return adapter.gateway;
    }
    return std::nullopt;
}

bool isKrtAvailable() { return run(kAgentClient, {L"krt_available"}) == 0; }

}  // namespace tray
