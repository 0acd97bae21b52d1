// Reading the DHCP state of one adapter from the IP helper's list of adapter addresses. Not exported.
#pragma once

#include "base/socket.h"
// These need the types of winsock2.h, and each those of the one before.
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <string>

namespace vemo::hostutil {

// The IP helper's list of adapter addresses with their prefixes, as GetAdaptersAddresses fills it. The one call of
// Windows behind the DHCP check, alone in its file, so that a test can put a list of its own in its place.
ULONG list_adapter_addresses(ULONG family, IP_ADAPTER_ADDRESSES* list, ULONG* size);

// The DHCP flag of the first listed adapter whose name is the GUID in braces, compared without case; false when no
// adapter has that name.
bool dhcp_enabled_in(const IP_ADAPTER_ADDRESSES* adapters, const std::wstring& braced_guid);

}  // namespace vemo::hostutil
