#include "hostutil/dhcp_state.h"

ULONG vemo::hostutil::list_adapter_addresses(ULONG family, IP_ADAPTER_ADDRESSES* list, ULONG* size) {
    return GetAdaptersAddresses(family, GAA_FLAG_INCLUDE_PREFIX, nullptr, list, size);
}
