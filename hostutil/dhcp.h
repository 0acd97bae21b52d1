// Asks the Windows DHCP client for one option. Results are 0 or the Windows error.
#pragma once

#include <windows.h>
// dhcpcsdk.h needs the types of windows.h.
#include <dhcpcsdk.h>

extern "C" {

struct dhcp_request {
    DWORD version;
    DHCPCAPI_PARAMS params;  // `Data` belongs to the record until the next request or the clean-up
    BOOL persistent;
    const wchar_t* request_id;
};

int dhcp_request_initialize(dhcp_request* request);
void dhcp_request_set_option(dhcp_request* request, int option);
// A request that has an id but is not persistent undoes the persistent one of that id. The id is not copied.
void dhcp_request_set_persistent(dhcp_request* request, int persistent, const wchar_t* request_id);
int dhcp_request_perform(dhcp_request* request, const wchar_t* adapter_name);

int dhcp_client_get_option_length(const dhcp_request* request);
// The option as text; ERROR_INSUFFICIENT_BUFFER unless the buffer is longer than the option.
int dhcp_client_get_option(const dhcp_request* request, char* buffer, int size);

void dhcp_request_cleanup(dhcp_request* request);
}
