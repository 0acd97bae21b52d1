// The registry. A plain function works in the process's own view, its _x32 and _x64 forms in that view.
// Unless said otherwise the result is 0 or the Windows error.
#pragma once

#include <windows.h>

extern "C" {

// The caller frees a list with reglist_delete.
struct reglist {
    wchar_t* name;
    reglist* next;
};

struct winreg_profile {
    wchar_t sid[512];
    wchar_t path[512];  // unexpanded, at most 255 characters
};

// Appends a copy and returns the head; the list stays as it was when memory runs out.
reglist* reglist_append(reglist* list, const wchar_t* name);
void reglist_delete(reglist* list);

// Enables a privilege of the process.
int winreg_set_process_privilege(const wchar_t* name);

// Names in the registry's order; null for none and for every failure. The default value has an empty name.
reglist* winreg_get_key_list(HKEY root, const wchar_t* path);
reglist* winreg_get_value_list(const void* ignored, HKEY root, const wchar_t* path);

// `*size` counts bytes: the room going in, what was read or is needed coming out. `type` may be null. Texts come
// terminated; without room for that the result is ERROR_MORE_DATA, or ERROR_INSUFFICIENT_BUFFER for a REG_MULTI_SZ.
int winreg_get_value(HKEY root, const wchar_t* path, const wchar_t* name, DWORD* type, void* data, DWORD* size);

// These two do not create the key. A copy has at most 6144 bytes; its plain form writes to the 64-bit view.
int winreg_set_value(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const void* data, DWORD size);
int winreg_copy_value(HKEY from_root, const wchar_t* from_path, const wchar_t* from_name, HKEY to_root,
                      const wchar_t* to_path, const wchar_t* to_name);

// The second one fails only when the key cannot be opened.
int winreg_delete_value(HKEY root, const wchar_t* path, const wchar_t* name);
int winreg_delete_values(HKEY root, const wchar_t* path, const reglist* names);

// The key with all below it, or only its subkeys. A missing key is 0; a path that names the root itself is refused.
int winreg_delete_tree(HKEY root, const wchar_t* path);
int winreg_delete_subtree(HKEY root, const wchar_t* path);

// These two give 1 or 0.
int winreg_key_exists(HKEY root, const wchar_t* path);
int create_regkey(HKEY root, const wchar_t* path);

// The profiles that have a folder, in one block that the caller frees on the process heap.
int winreg_enumerate_users(winreg_profile** profiles, DWORD* count);

reglist* winreg_get_key_list_x32(HKEY root, const wchar_t* path);
reglist* winreg_get_value_list_x32(const void* ignored, HKEY root, const wchar_t* path);
int winreg_get_value_x32(HKEY root, const wchar_t* path, const wchar_t* name, DWORD* type, void* data, DWORD* size);
int winreg_set_value_x32(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const void* data, DWORD size);
int winreg_copy_value_x32(HKEY from_root, const wchar_t* from_path, const wchar_t* from_name, HKEY to_root,
                          const wchar_t* to_path, const wchar_t* to_name);
int winreg_delete_value_x32(HKEY root, const wchar_t* path, const wchar_t* name);
int winreg_delete_values_x32(HKEY root, const wchar_t* path, const reglist* names);
int winreg_delete_tree_x32(HKEY root, const wchar_t* path);
int winreg_delete_subtree_x32(HKEY root, const wchar_t* path);
int winreg_key_exists_x32(HKEY root, const wchar_t* path);
int create_regkey_x32(HKEY root, const wchar_t* path);
int winreg_enumerate_users_x32(winreg_profile** profiles, DWORD* count);

reglist* winreg_get_key_list_x64(HKEY root, const wchar_t* path);
reglist* winreg_get_value_list_x64(const void* ignored, HKEY root, const wchar_t* path);
int winreg_get_value_x64(HKEY root, const wchar_t* path, const wchar_t* name, DWORD* type, void* data, DWORD* size);
int winreg_set_value_x64(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const void* data, DWORD size);
int winreg_copy_value_x64(HKEY from_root, const wchar_t* from_path, const wchar_t* from_name, HKEY to_root,
                          const wchar_t* to_path, const wchar_t* to_name);
int winreg_delete_value_x64(HKEY root, const wchar_t* path, const wchar_t* name);
int winreg_delete_values_x64(HKEY root, const wchar_t* path, const reglist* names);
int winreg_delete_tree_x64(HKEY root, const wchar_t* path);
int winreg_delete_subtree_x64(HKEY root, const wchar_t* path);
int winreg_key_exists_x64(HKEY root, const wchar_t* path);
int create_regkey_x64(HKEY root, const wchar_t* path);
int winreg_enumerate_users_x64(winreg_profile** profiles, DWORD* count);

// Static build only. Lists and profiles are on the run time's heap; a copy has at most 3072 bytes and one view.
struct reglistA {
    char* name;
    reglistA* next;
};

struct winreg_profileA {
    char sid[512];
    char path[512];
};

reglistA* reglist_appendA(reglistA* list, const char* name);
void reglist_deleteA(reglistA* list);
int winreg_set_process_privilegeA(const char* name);
reglistA* winreg_get_key_listA(HKEY root, const char* path);
reglistA* winreg_get_value_listA(HKEY root, const char* path);
int winreg_get_valueA(HKEY root, const char* path, const char* name, DWORD* type, void* data, DWORD* size);
int winreg_set_valueA(HKEY root, const char* path, const char* name, DWORD type, const void* data, DWORD size);
int winreg_copy_valueA(HKEY from_root, const char* from_path, const char* from_name, HKEY to_root, const char* to_path,
                       const char* to_name);
int winreg_delete_valueA(HKEY root, const char* path, const char* name);
int winreg_delete_valuesA(HKEY root, const char* path, const reglistA* names);
int winreg_delete_treeA(HKEY root, const char* path);
int winreg_delete_subtreeA(HKEY root, const char* path);
int winreg_enumerate_usersA(winreg_profileA** profiles, DWORD* count);
}
