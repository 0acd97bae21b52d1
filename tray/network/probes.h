// The reachability checks of the Network Info page. Each blocks its caller.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tray/network/adapter.h"

namespace tray {

// One report for each adapter that has an IPv4 address. Gateways are pinged whatever `checkDns` says.
std::vector<AdapterReport> collectAdapterReports(bool checkDns);

// Whether the server answers a query within two seconds. False at once while another probe is awaited.
bool probeDnsServer(const std::wstring& server);

// The first gateway of the adapter whose first address this is.
std::optional<std::wstring> gatewayForAddress(const std::wstring& address);

// Whether the agent reaches a management server.
bool isKrtAvailable();

}  // namespace tray
