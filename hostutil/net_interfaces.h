// The device's network adapters: those that the registry names and that have an IPv4 interface.
// Results are 0, ERROR_NOT_FOUND, -1 for a refused argument, or the error of the Windows call that failed.
#pragma once

#include <winsock2.h>
// iphlpapi.h needs the types of winsock2.h.
#include <iphlpapi.h>

extern "C" {

// A lookup first sets every field to null or -1. The caller frees the three texts with free().
struct winiface {
    wchar_t* name;      // the connection name that the user sees
    wchar_t* pnp_id;    // the Plug and Play instance id
    int state;          // 0 once found
    int media_subtype;  // 2 is wireless
    wchar_t* guid;      // without braces
    int if_index;
};

struct winifaceA {
    char* name;
    char* pnp_id;
    int state;
    int media_subtype;
    char* guid;
    int if_index;
};

// The adapter at `position` in the registry's order. Leaves `state` and `guid` unset.
int winiface_get_by_number(int position, winiface* record);
// The first adapter whose id begins with `pnp_id`, in any case.
int winiface_get_by_pnpid(const wchar_t* pnp_id, winiface* record);
// Leaves `media_subtype` unset when the adapter has none, where the two above give 0. Sets `guid` even on failure.
int winiface_get_by_guid(const GUID* guid, winiface* record);
// An adapter that states no subtype has every subtype. `reserved` must be 0.
int winiface_get_by_type(int reserved, int media_subtype, winiface* record);
int winiface_get_by_type_number(int reserved, int media_subtype, int position, winiface* record);

int winiface_get_num_adapters(int* count);
// 1 and the interface's index when the table has one for the GUID in braces, else 0.
int winiface_check_nic(const IP_INTERFACE_INFO* table, const wchar_t* braced_guid, int* if_index);

// The administrative status is MIB_IF_ADMIN_STATUS_UP or _DOWN, the operational one an IF_OPER_STATUS_ value.
int winiface_get_admin_status(const winiface* record, int* status);
int winiface_get_oper_status(const winiface* record, int* status);
int winiface_set_admin_status(const winiface* record, int status);

// "00:00:5E:00:53:2A" and the first IPv4 address in dotted form. The caller frees the text on the process heap.
int winiface_hwaddr_to_string(const winiface* record, wchar_t** text);
int winiface_ipaddr_to_string(const winiface* record, wchar_t** text);

// The value's text, cut to 511 characters, or null. The caller frees it with free().
wchar_t* regval_get_sz(HKEY key, const wchar_t* name);

// The static build's narrow forms. Every text that they give is freed with free().
int winiface_get_by_numberA(int position, winifaceA* record);
int winiface_get_by_pnpidA(const char* pnp_id, winifaceA* record);
int winiface_get_by_guidA(const GUID* guid, winifaceA* record);
int winiface_get_by_typeA(int reserved, int media_subtype, winifaceA* record);
int winiface_get_by_type_numberA(int reserved, int media_subtype, int position, winifaceA* record);
int winiface_hwaddr_to_stringA(const winifaceA* record, char** text);
int winiface_ipaddr_to_stringA(const winifaceA* record, char** text);
char* regval_get_szA(HKEY key, const char* name);
}

// The status functions read only the index, so they serve the narrow record too.
inline int winiface_get_admin_status(const winifaceA* record, int* status) {
    const winiface wide{.if_index = record ? record->if_index : -1};
    return winiface_get_admin_status(&wide, status);
}

inline int winiface_get_oper_status(const winifaceA* record, int* status) {
    const winiface wide{.if_index = record ? record->if_index : -1};
    return winiface_get_oper_status(&wide, status);
}

inline int winiface_set_admin_status(const winifaceA* record, int status) {
    const winiface wide{.if_index = record ? record->if_index : -1};
    return winiface_set_admin_status(&wide, status);
}
