// The command lines that set a WLAN adapter's addresses. Each setting becomes one argument, and only a dotted IPv4
// address is taken for an address. Needs no Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devservices {

bool is_ipv4_address(std::string_view text);

struct StaticAddress {
    std::string address;
    std::string mask;
    std::optional<std::string> gateway;
};

// `netsh` and `ipconfig` are the programs' paths; `connection` is the adapter's connection name.
std::wstring static_address_line(const std::wstring& netsh, const std::wstring& connection,
                                 const StaticAddress& setting);
std::wstring dhcp_address_line(const std::wstring& netsh, const std::wstring& connection);
std::wstring dhcp_dns_line(const std::wstring& netsh, const std::wstring& connection);
std::wstring renew_line(const std::wstring& ipconfig);

// The first server replaces the list, each further one is added at its place, counted from 1. Windows 7 and its
// embedded edition know the command under "ipv4".
std::wstring dns_line(const std::wstring& netsh, const std::wstring& connection, const std::string& server, int number,
                      bool windows7);

}  // namespace devservices
