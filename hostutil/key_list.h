// Lists of registry keys and values with action numbers, and the files that hold them. The library stores and compares
// the action numbers but gives them no meaning. Unless said otherwise the result is 1 on success and 0 on failure.
#pragma once

#include <cstdint>

extern "C" {

// The last node of a chain links to itself: walk by the counts.
struct vmo_value {
    int32_t action;
    uint32_t type;
    wchar_t name[256];
    void* data;  // null when the size is 0
    uint32_t size;
    vmo_value* next;
};

struct vmo_key {
    int32_t action;
    wchar_t name[256];
    uint32_t num_values;
    vmo_key* next;
    vmo_value* first_value;
    vmo_value* last_value;
};

struct vmo_list {
    uint32_t num_keys;
    uint32_t size;  // of the flat form, in bytes
    vmo_key* first_key;
    vmo_key* last_key;
};

// An empty list, or null. A list owns its keys, values and data.
vmo_list* vmo_allocate_list();
void vmo_free_list(vmo_list* list);

// These append copies. A name is cut to 255 characters. vmo_add_value adds to the last key.
int vmo_add_key(int action, const wchar_t* name, vmo_list* list);
int vmo_add_value(int action, uint32_t type, const wchar_t* name, const void* data, uint32_t size, vmo_list* list);
int vmo_add_value_ex(int action, uint32_t type, const wchar_t* name, const void* data, uint32_t size,
                     uint32_t key_index, vmo_list* list);

// The flat form in a block that the caller frees on the process heap.
int vmo_list_to_buffer(const vmo_list* list, void** buffer, uint32_t* size);
// Refuses a form whose records do not fit into `size` bytes, or with a size of 0 into the size that it states itself.
// A failure leaves `*list` null.
int vmo_buffer_to_list(const void* buffer, uint32_t size, vmo_list** list);

// 1 when the flat forms are equal. `*status` is -1 or -2 when the first or the second list has none, else 0.
int vmo_equal_lists(const vmo_list* first, const vmo_list* second, int* status);

// A list file is the flat form. A failed save leaves the old file; a cut or forged file does not load.
int vmo_save_list(const wchar_t* path, const vmo_list* list);
int vmo_load_list(const wchar_t* path, vmo_list** list);

// A readable dump of any length, as UTF-16 text.
int vmo_save_list_dbg(const wchar_t* path, const vmo_list* list);

// The side file holds the list file's MD5 digest in lower-case hexadecimal. An unreadable list file has none.
int vmo_save_list_md5(const wchar_t* list_path, const wchar_t* side_path);
int vmo_list_file_valid(const wchar_t* list_path, const wchar_t* side_path);
}
