// WLAN profiles, and the removal of wireless adapters with their traces in the registry before a restart.
#pragma once

#include <windows.h>

extern "C" {

// Results are those of the WLAN API; on a Windows without it, ERROR_PROC_NOT_FOUND.
int wlan_open(HANDLE* client);
int wlan_close(HANDLE client);
// Deletes the last profile first, and goes on after a failure. The latest error, or 0.
int wlan_remove_all_profiles(HANDLE client, const GUID* adapter);

// Removes every wireless adapter when `No_remove_wlan_devices` is 0, else those on USB when `Filter_usb_wlan_devices`
// is set, else none. Always 0.
int wlan_remove_devices();

// The two switches. The registry's result; a failed read leaves `*value` alone.
int set_wlan_noremove(DWORD value);
int get_wlan_noremove(DWORD* value);
int set_wlan_filter_usb_devices(DWORD value);
int get_wlan_filter_usb_devices(DWORD* value);

struct devid_list {
    wchar_t id[300];
    devid_list* next;
};

// Appends a copy and returns the head; null for an id that does not fit or when memory runs out.
devid_list* add_to_devid_list(devid_list* list, const wchar_t* id);
// 1 when the list holds exactly this id, else 0.
int cmp_with_devid_list(const devid_list* list, const wchar_t* id);
void free_devid_list(devid_list* list);

// Adds the instance ids of the wireless adapters. 0, or -1 when the list may be incomplete.
int get_wlan_diid(devid_list** list);

// These two delete the subkeys of the keys concerned; in the static build the keys themselves too.
// The Plug and Play keys of the device's hardware ids. 0 or the Windows error.
int wlan_remove_pnp_entries(const wchar_t* instance_id);
// The keys of the wireless adapters below three HKLM keys, of which the last may be null. 0, or -1 without the first.
int reg_DelNetworkKey(const wchar_t* class_key, const wchar_t* companion, const wchar_t* second_companion,
                      int usb_only);

// Static build only.
struct devid_listA {
    char id[300];
    devid_listA* next;
};

devid_listA* add_to_devid_listA(devid_listA* list, const char* id);
int cmp_with_devid_listA(const devid_listA* list, const char* id);
void free_devid_listA(devid_listA* list);
int get_wlan_diidA(devid_listA** list);
int wlan_remove_pnp_entriesA(const char* instance_id);
int reg_DelNetworkKeyA(const char* class_key, const char* companion, const char* second_companion, int usb_only);
// 1 when the key is gone with all below it, else 0. Tells standard output of a key that it cannot open.
int reg_DelKey(HKEY root, const char* path);
int reg_DelKeyRecursive(HKEY root, const char* path);
}
