#include "hostutil/registry.h"

#include <cstring>

#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/internal.h"
#include "hostutil/registry_core.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr size_t kLongestProfilePath = 511;

reglistA* to_list(const Names& names) {
    reglistA* list = nullptr;
    for (const std::wstring& name : names) guarded([&] { list = reglist_appendA(list, to_ansi(name).c_str()); });
    return list;
}

int copy_profiles(const std::vector<Profile>& profiles, winreg_profileA** records) {
    MallocPtr<winreg_profileA[]> block(
        static_cast<winreg_profileA*>(std::calloc(std::max<size_t>(profiles.size(), 1), sizeof(winreg_profileA))));
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    for (size_t i = 0; i < profiles.size(); ++i) {
        const std::string path = to_ansi(profiles[i].path);
        if (path.size() > kLongestProfilePath) return ERROR_MORE_DATA;
        copy_cut(to_ansi(profiles[i].sid), block[i].sid, sizeof block[i].sid);
        copy_cut(path, block[i].path, sizeof block[i].path);
    }
    *records = block.release();
    return ERROR_SUCCESS;
}

}  // namespace

reglistA* reglist_appendA(reglistA* list, const char* name) {
    MallocPtr<char> copy(name ? _strdup(name) : nullptr);
    auto* const node = copy ? static_cast<reglistA*>(std::calloc(1, sizeof(reglistA))) : nullptr;
    if (node) node->name = copy.release();
    return append_node(list, node);
}

void reglist_deleteA(reglistA* list) {
    while (list) {
        std::free(list->name);
        std::free(std::exchange(list, list->next));
    }
}

reglistA* winreg_get_key_listA(HKEY root, const char* path) { return to_list(KeyPath{root, Widened(path)}.subkeys()); }

reglistA* winreg_get_value_listA(HKEY root, const char* path) { return to_list(KeyPath{root, Widened(path)}.values()); }

int winreg_get_valueA(HKEY root, const char* path, const char* name, DWORD* type, void* data, DWORD* size) {
    return KeyPath{root, Widened(path)}.get(name, type, data, size);
}

int winreg_set_valueA(HKEY root, const char* path, const char* name, DWORD type, const void* data, DWORD size) {
    return KeyPath{root, Widened(path)}.set(name, type, data, size);
}

int winreg_copy_valueA(HKEY from_root, const char* from_path, const char* from_name, HKEY to_root, const char* to_path,
                       const char* to_name) {
    return copy_value({from_root, Widened(from_path)}, from_name, {to_root, Widened(to_path)}, to_name);
}

int winreg_delete_valueA(HKEY root, const char* path, const char* name) {
    return winreg_delete_value(root, Widened(path), Widened(name));
}

int winreg_delete_valuesA(HKEY root, const char* path, const reglistA* names) {
    return KeyPath{root, Widened(path)}.delete_values(names, RegDeleteValueA);
}

int winreg_delete_treeA(HKEY root, const char* path) { return winreg_delete_tree(root, Widened(path)); }

int winreg_delete_subtreeA(HKEY root, const char* path) { return winreg_delete_subtree(root, Widened(path)); }

int winreg_enumerate_usersA(winreg_profileA** profiles, DWORD* count) {
    if (!profiles || !count) return ERROR_INVALID_PARAMETER;
    *profiles = nullptr;
    std::vector<Profile> found;
    int error = read_profiles(RegView::native, kLongestProfilePath, found);
    if (!error) error = guarded(ERROR_NOT_ENOUGH_MEMORY, [&] { return copy_profiles(found, profiles); });
    *count = error ? 0 : static_cast<DWORD>(found.size());
    return error;
}
