// Internal: the registry operations behind their plain, _x32, _x64 and narrow forms. None of them throws.
#pragma once

#include <string>
#include <vector>

#include "base/registry.h"

namespace vemo::hostutil {

using Names = std::vector<std::wstring>;

struct Profile {
    std::wstring sid;
    std::wstring path;
};

// A key that is not opened yet. A null path is the root itself.
struct KeyPath {
    HKEY root;
    const wchar_t* path;
    RegView view = RegView::native;

    // A failure leaves its reason in the last error.
    UniqueKey open(REGSAM access) const;
    bool exists() const;
    bool create() const;

    // Empty after any failure.
    Names subkeys() const;
    Names values() const;

    // `Char` chooses between the narrow and the wide form of text data.
    template <class Char> int get(const Char* name, DWORD* type, void* data, DWORD* size) const;
    template <class Char> int set(const Char* name, DWORD type, const void* data, DWORD size) const;

    int delete_value(const wchar_t* name) const;
    int delete_tree() const;
    int delete_subkeys() const;

    template <class List> int delete_values(const List* names, auto delete_from) const {
        const UniqueKey key = open(KEY_ALL_ACCESS);
        if (!key) return static_cast<int>(GetLastError());
        for (; names; names = names->next) delete_from(key.get(), names->name);
        return ERROR_SUCCESS;
    }
};

template <class Char>
int copy_value(const KeyPath& from, const Char* from_name, const KeyPath& to, const Char* to_name);

// Fails for a path of more than `longest_path` characters.
int read_profiles(RegView view, size_t longest_path, std::vector<Profile>& profiles);

}  // namespace vemo::hostutil
