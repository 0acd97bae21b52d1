#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/internal.h"
#include "hostutil/registry.h"
#include "hostutil/registry_core.h"
#include "hostutil/system.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr size_t kLongestProfilePath = 255;

reglist* to_list(const Names& names) {
    reglist* list = nullptr;
    for (const std::wstring& name : names) list = reglist_append(list, name.c_str());
    return list;
}

int enumerate_users(RegView view, winreg_profile** records, DWORD* count) {
    if (!records || !count) return ERROR_INVALID_PARAMETER;
    *records = nullptr;
    *count = 0;
    std::vector<Profile> profiles;
    if (const int error = read_profiles(view, kLongestProfilePath, profiles)) return error;
    *records = heap_new<winreg_profile>(profiles.size());
    if (!*records) return ERROR_NOT_ENOUGH_MEMORY;
    for (const Profile& profile : profiles) {
        winreg_profile& record = (*records)[(*count)++];
        copy_cut(profile.sid, record.sid, std::size(record.sid));
        copy_cut(profile.path, record.path, std::size(record.path));
    }
    return ERROR_SUCCESS;
}

}  // namespace

reglist* reglist_append(reglist* list, const wchar_t* name) {
    HeapPtr<wchar_t> copy(name ? heap_text(name) : nullptr);
    reglist* const node = copy ? heap_new<reglist>() : nullptr;
    if (node) node->name = copy.release();
    return append_node(list, node);
}

void reglist_delete(reglist* list) {
    while (list) {
        heap_free(list->name);
        heap_free(std::exchange(list, list->next));
    }
}

int winreg_set_process_privilege(const wchar_t* name) {
    if (!name) return ERROR_INVALID_PARAMETER;
    return guarded(ERROR_NOT_ENOUGH_MEMORY, [&] { return winreg_set_process_privilegeA(to_ansi(name).c_str()); });
}

int winreg_set_process_privilegeA(const char* name) {
    return winsys_set_privilege(name) == 0 ? ERROR_SUCCESS : static_cast<int>(GetLastError());
}

// The operations in one view. A copy is written to `copy_view`.
#define DEFINE_FORMS(suffix, view, copy_view)                                                                          \
    reglist* winreg_get_key_list##suffix(HKEY root, const wchar_t* path) {                                             \
        return to_list(KeyPath{root, path, view}.subkeys());                                                           \
    }                                                                                                                  \
    reglist* winreg_get_value_list##suffix(const void*, HKEY root, const wchar_t* path) {                              \
        return to_list(KeyPath{root, path, view}.values());                                                            \
    }                                                                                                                  \
    int winreg_get_value##suffix(HKEY root, const wchar_t* path, const wchar_t* name, DWORD* type, void* data,         \
                                 DWORD* size) {                                                                        \
        return KeyPath{root, path, view}.get(name, type, data, size);                                                  \
    }                                                                                                                  \
    int winreg_set_value##suffix(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const void* data,    \
                                 DWORD size) {                                                                         \
        return KeyPath{root, path, view}.set(name, type, data, size);                                                  \
    }                                                                                                                  \
    int winreg_copy_value##suffix(HKEY from_root, const wchar_t* from_path, const wchar_t* from_name, HKEY to_root,    \
                                  const wchar_t* to_path, const wchar_t* to_name) {                                    \
        return copy_value({from_root, from_path, view}, from_name, {to_root, to_path, copy_view}, to_name);            \
    }                                                                                                                  \
    int winreg_delete_value##suffix(HKEY root, const wchar_t* path, const wchar_t* name) {                             \
        return KeyPath{root, path, view}.delete_value(name);                                                           \
    }                                                                                                                  \
    int winreg_delete_values##suffix(HKEY root, const wchar_t* path, const reglist* names) {                           \
        return KeyPath{root, path, view}.delete_values(names, RegDeleteValueW);                                        \
    }                                                                                                                  \
    int winreg_delete_tree##suffix(HKEY root, const wchar_t* path) { return KeyPath{root, path, view}.delete_tree(); } \
    int winreg_delete_subtree##suffix(HKEY root, const wchar_t* path) {                                                \
        return KeyPath{root, path, view}.delete_subkeys();                                                             \
    }                                                                                                                  \
    int winreg_key_exists##suffix(HKEY root, const wchar_t* path) { return KeyPath{root, path, view}.exists(); }       \
    int create_regkey##suffix(HKEY root, const wchar_t* path) { return KeyPath{root, path, view}.create(); }           \
    int winreg_enumerate_users##suffix(winreg_profile** profiles, DWORD* count) {                                      \
        return enumerate_users(view, profiles, count);                                                                 \
    }

DEFINE_FORMS(, RegView::native, RegView::x64)
DEFINE_FORMS(_x32, RegView::x32, RegView::x32)
DEFINE_FORMS(_x64, RegView::x64, RegView::x64)
