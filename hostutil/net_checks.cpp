#include "hostutil/net_checks.h"

#include "hostutil/dhcp_state.h"

#include <icmpapi.h>

#include <algorithm>
#include <span>

#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/adapters.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

IpTable<IP_ADAPTER_ADDRESSES> adapter_addresses(ULONG family) {
    return {15000, [&](auto* list, ULONG* size) { return list_adapter_addresses(family, list, size); }};
}

template <class Test> int any_ipv4_adapter(Test test) {
    return guarded(-1, [&] {
        const auto adapters = adapter_addresses(AF_INET);
        for (const auto* adapter = adapters.get(); adapter; adapter = adapter->Next) {
            if (test(*adapter)) return 1;
        }
        return adapters.out_of_memory() ? -1 : 0;
    });
}

// `entry` is a node of one of an adapter's address lists, or null.
template <class Entry> bool holds_address(const Entry* entry, std::wstring_view text) {
    const SOCKADDR* const address = entry ? entry->Address.lpSockaddr : nullptr;
    return address && address->sa_family == AF_INET &&
           dotted(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) == text;
}

// Connection names come in every script, so the case of ASCII is not enough.
bool same_connection(const wchar_t* a, const wchar_t* b) {
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

std::optional<std::wstring> braced(std::wstring_view guid) {
    return guarded(std::nullopt, [&] {
        const std::wstring text(guid);
        return std::optional(text.starts_with(L'{') || text.ends_with(L'}') ? text : L'{' + text + L'}');
    });
}

void log_address_list_failure(int error) {
    if (error == ERROR_NOT_ENOUGH_MEMORY)
        return log_error_in_every_build(L"Memory allocation failed for IP_ADAPTER_ADDRESSES struct");
    log_error_in_every_build(L"Call to GetAdaptersAddresses failed with error: %d", error);
    if (error == ERROR_NO_DATA)
        return log_error_in_every_build(L"No addresses were found for the requested parameters");
    log_error_in_every_build(L"Error: %s", system_message(error).c_str());
}

bool dhcp_is_enabled(const std::wstring& braced_guid) {
    const auto adapters = adapter_addresses(AF_UNSPEC);
    if (adapters.error()) log_address_list_failure(adapters.error());
    return dhcp_enabled_in(adapters.get(), braced_guid);
}

bool has_gateway(const std::string& braced_guid, const std::string& gateway) {
    const IpTable<IP_ADAPTER_INFO> adapters(sizeof(IP_ADAPTER_INFO), GetAdaptersInfo);
    if (adapters.out_of_memory()) {
        log_error(L"Error allocating memory needed to call GetAdaptersinfo\n");
    } else if (adapters.error()) {
        log_error(L"GetAdaptersInfo failed with error: %d\n", adapters.error());
    }
    for (const auto* adapter = adapters.get(); adapter; adapter = adapter->Next) {
        if (equals_nocase(adapter->AdapterName, braced_guid) && gateway == adapter->GatewayList.IpAddress.String)
            return true;
    }
    return false;
}

bool has_default_route(std::wstring_view gateway) {
    const IpTable<MIB_IPFORWARDTABLE> routes(
        sizeof(MIB_IPFORWARDTABLE), [](auto* table, ULONG* size) { return GetIpForwardTable(table, size, FALSE); });
    if (routes.error()) {
        log_error(routes.out_of_memory() ? L"Error allocating memory" : L"GetIpForwardTable failed.");
        return false;
    }
    return std::ranges::any_of(std::span(routes->table, routes->dwNumEntries), [&](const MIB_IPFORWARDROW& route) {
        return route.dwForwardDest == 0 && route.dwForwardMask == 0 && dotted(route.dwForwardNextHop) == gateway;
    });
}

}  // namespace

bool vemo::hostutil::dhcp_enabled_in(const IP_ADAPTER_ADDRESSES* adapters, const std::wstring& braced_guid) {
    for (const auto* adapter = adapters; adapter; adapter = adapter->Next) {
        const std::wstring name = from_ansi(adapter->AdapterName);
        if (name.empty()) log_error_in_every_build(L"Can not convert Adaptername to unicode string");
        if (equals_nocase(name, braced_guid)) return adapter->Flags & IP_ADAPTER_DHCP_ENABLED;
    }
    return false;
}

int isIPConfigured(const wchar_t* braced_guid, const wchar_t* address) {
    if (!braced_guid || !address) return 0;
    return any_ipv4_adapter([&](const IP_ADAPTER_ADDRESSES& adapter) {
        return equals_nocase(adapter.AdapterName, to_ansi(braced_guid)) &&
               holds_address(adapter.FirstUnicastAddress, address);
    });
}

int isDNSConfigured(const wchar_t* connection_name, const wchar_t* address) {
    if (!connection_name || !address) return 0;
    return any_ipv4_adapter([&](const IP_ADAPTER_ADDRESSES& adapter) {
        const auto* const first = adapter.FirstDnsServerAddress;
        return first && same_connection(adapter.FriendlyName, connection_name) &&
               (holds_address(first, address) || holds_address(first->Next, address));
    });
}

int isGatewayConfigured(const wchar_t* guid, const wchar_t* gateway) {
    return guid && gateway &&
           guarded(false, [&] { return has_gateway(to_ansi(braced(guid).value()), to_ansi(gateway)); });
}

int isDhcpEnabled(const wchar_t* guid) {
    if (!guid) return 0;
    const auto name = braced(guid);
    if (!name) log_error_in_every_build(L"Memory allocation failed for NIC GUID");
    return name && guarded(false, [&] { return dhcp_is_enabled(*name); });
}

int isDefaultRouteSet(const wchar_t* gateway) {
    return gateway && guarded(false, [&] { return has_default_route(gateway); });
}

int checkActive(const wchar_t* service) {
    return guarded(-1, [&] {
        const UniqueKey services = open_key(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services", KEY_READ);
        if (!services) return -1;
        return service && std::ranges::count(subkey_names(services.get()), std::wstring(service)) > 0 ? 1 : 0;
    });
}

int getDeviceID(const wchar_t* pnp_id, wchar_t* buffer, int characters) {
    if (!pnp_id || !buffer) return -1;
    return guarded(-1, [&]() -> int {
        const UniqueKey adapters = open_key(HKEY_LOCAL_MACHINE, kNetworkClassKey, KEY_READ);
        if (!adapters) return -1;
        for (const std::wstring& adapter : subkey_names(adapters.get())) {
            const auto connection = read_connection(adapters.get(), adapter);
            if (!connection || !connection->media_subtype || connection->pnp_id != pnp_id) continue;
            if (checkActive(adapter.c_str()) != 1) continue;
            if (std::ssize(adapter) >= characters) return ERROR_INSUFFICIENT_BUFFER;
            std::wmemcpy(buffer, adapter.c_str(), adapter.size() + 1);
            return ERROR_SUCCESS;
        }
        return ERROR_NOT_FOUND;
    });
}

int ping_ip(const wchar_t* address, int timeout_ms) {
    in_addr host;
    if (!address || InetPtonW(AF_INET, address, &host) != 1) return -1;
    const Unique<HANDLE, IcmpCloseHandle> icmp(IcmpCreateFile());
    if (!icmp) return static_cast<int>(GetLastError());

    char payload[32] = "availability";
    struct {
        ICMP_ECHO_REPLY echo;
        char room[sizeof payload + 32];  // Windows also keeps an ICMP error and its status block here
    } reply{};
    const DWORD replies =
        IcmpSendEcho(icmp.get(), host.s_addr, payload, sizeof payload, nullptr, &reply, sizeof reply, timeout_ms);
    // A router's "host unreachable" is counted as a reply too.
    return static_cast<int>(replies > 0 ? reply.echo.Status : GetLastError());
}

int isIPConfiguredA(const char* braced_guid, const char* address) {
    if (!braced_guid || !address) return 0;
    return guarded(-1, [&] { return isIPConfigured(from_ansi(braced_guid).c_str(), from_ansi(address).c_str()); });
}

int isDNSConfiguredA(const char* connection_name, const char* address) {
    if (!connection_name || !address) return 0;
    return guarded(-1, [&] { return isDNSConfigured(from_ansi(connection_name).c_str(), from_ansi(address).c_str()); });
}

int isDhcpEnabledA(const char* guid) {
    return guid && guarded(0, [&] { return isDhcpEnabled(from_ansi(guid).c_str()); });
}
