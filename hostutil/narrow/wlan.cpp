#include "hostutil/wlan.h"

#include <cstdio>

#include "hostutil/internal.h"
#include "hostutil/registry.h"

using namespace vemo;
using namespace vemo::hostutil;

int wlan_remove_pnp_entriesA(const char* instance_id) { return wlan_remove_pnp_entries(Widened(instance_id)); }

int reg_DelNetworkKeyA(const char* class_key, const char* companion, const char* second_companion, int usb_only) {
    return reg_DelNetworkKey(Widened(class_key), Widened(companion), Widened(second_companion), usb_only);
}

int reg_DelKeyRecursive(HKEY root, const char* path) {
    if (!path) return 0;
    const LSTATUS error = RegOpenKeyExA(root, path, 0, KEY_READ, UniqueKey().put());
    if (error == ERROR_SUCCESS) return winreg_delete_treeA(root, path) == ERROR_SUCCESS;
    const bool is_absent = error == ERROR_FILE_NOT_FOUND;
    std::puts(is_absent ? "Key not found." : "Error opening key.");
    return is_absent;
}

int reg_DelKey(HKEY root, const char* path) { return reg_DelKeyRecursive(root, path); }
