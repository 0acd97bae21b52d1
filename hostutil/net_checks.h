// Whether a network setting is in force, and whether a host answers. The tests give 1 or 0, and 0 also when Windows
// cannot be asked. Texts are compared without case unless said otherwise.
#pragma once

extern "C" {

// Whether `address` is the adapter's first IPv4 address. -1 when memory runs out.
int isIPConfigured(const wchar_t* braced_guid, const wchar_t* address);
// Whether `address` is the connection's first or second DNS server. -1 when memory runs out.
int isDNSConfigured(const wchar_t* connection_name, const wchar_t* address);

// These two take the GUID with or without braces. Only the adapter's first gateway counts.
int isGatewayConfigured(const wchar_t* guid, const wchar_t* gateway);
int isDhcpEnabled(const wchar_t* guid);

int isDefaultRouteSet(const wchar_t* gateway);

// Whether a service key has exactly this name; -1 when the services cannot be listed.
int checkActive(const wchar_t* service);

// Writes the braced GUID of the bound adapter with exactly this id and returns 0. Otherwise the buffer stays and the
// result is ERROR_NOT_FOUND, ERROR_INSUFFICIENT_BUFFER, or -1 when the adapters cannot be listed.
int getDeviceID(const wchar_t* pnp_id, wchar_t* buffer, int characters);

// 0 when the host answers one echo in time; -1 for a text that is no dotted IPv4 address; else the Windows error.
int ping_ip(const wchar_t* address, int timeout_ms);

// Static build only.
int isIPConfiguredA(const char* braced_guid, const char* address);
int isDNSConfiguredA(const char* connection_name, const char* address);
int isDhcpEnabledA(const char* guid);
}
