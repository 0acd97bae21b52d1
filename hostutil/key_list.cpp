#include "hostutil/key_list.h"

#include <algorithm>
#include <cstring>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/internal.h"
#include "hostutil/md5.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

using Name = wchar_t[256];

// The flat form: the list record, then each key record with its value records, each of those followed by its data.
struct ListRecord {
    uint32_t size;
    uint32_t num_keys;
};
struct KeyRecord {
    int32_t action;
    Name name;
    uint32_t num_values;
};
struct ValueRecord {
    int32_t action;
    Name name;
    uint32_t type;
    uint32_t size;
};
static_assert(sizeof(ListRecord) == 8 && sizeof(KeyRecord) == 520 && sizeof(ValueRecord) == 524);

using UniqueList = std::unique_ptr<vmo_list, Deleter<vmo_free_list>>;

template <class T> HeapPtr<T> allocate(size_t size = sizeof(T)) {
    return HeapPtr<T>(static_cast<T*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size)));
}

// `field` is zero-filled, which makes the flat forms of equal lists equal.
void set_name(Name& field, const wchar_t* name) { std::wmemcpy(field, name, wcsnlen(name, std::size(field) - 1)); }

bool can_grow(const vmo_list& list, uint64_t bytes) { return list.size + bytes <= UINT32_MAX; }

template <class Node> void link(Node* node, Node*& first, Node*& last, uint32_t& count) {
    node->next = node;
    (count == 0 ? first : last->next) = node;
    last = node;
    ++count;
}

// `visit` may free the node.
template <class Node, class Visit> void for_each_node(Node* node, uint32_t count, Visit visit) {
    while (count-- > 0) visit(*std::exchange(node, node->next));
}

vmo_key& key_at(const vmo_list& list, uint32_t index) {
    if (index == list.num_keys - 1) return *list.last_key;
    vmo_key* key = list.first_key;
    while (index-- > 0) key = key->next;
    return *key;
}

std::string_view data_of(const vmo_value& value) { return {static_cast<const char*>(value.data), value.size}; }

template <class Record> std::string_view bytes_of(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

std::string flatten(const vmo_list& list) {
    std::string flat(bytes_of(ListRecord{list.size, list.num_keys}));
    for_each_node(list.first_key, list.num_keys, [&](const vmo_key& key) {
        KeyRecord key_record{.action = key.action, .num_values = key.num_values};
        set_name(key_record.name, key.name);
        flat += bytes_of(key_record);
        for_each_node(key.first_value, key.num_values, [&](const vmo_value& value) {
            ValueRecord record{.action = value.action, .type = value.type, .size = value.size};
            set_name(record.name, value.name);
            flat.append(bytes_of(record)).append(data_of(value));
        });
    });
    return flat;
}

std::optional<std::string> flat_form(const vmo_list* list) {
    return list ? guarded(std::nullopt, [&] { return std::optional(flatten(*list)); }) : std::nullopt;
}

// Takes a record off the front of `flat`, if that much is left.
template <class Record> bool take(std::string_view& flat, Record& record) {
    if (flat.size() < sizeof record) return false;
    std::memcpy(&record, flat.data(), sizeof record);
    flat.remove_prefix(sizeof record);
    return true;
}

bool take_key(std::string_view& flat, vmo_list* list) {
    KeyRecord key;
    if (!take(flat, key) || !vmo_add_key(key.action, key.name, list)) return false;
    for (uint32_t i = 0; i < key.num_values; ++i) {
        ValueRecord value;
        if (!take(flat, value) || value.size > flat.size()) return false;
        if (!vmo_add_value(value.action, value.type, value.name, flat.data(), value.size, list)) return false;
        flat.remove_prefix(value.size);
    }
    return true;
}

UniqueList rebuild(std::string_view flat) {
    ListRecord header;
    if (!take(flat, header) || header.size < sizeof header || header.size - sizeof header > flat.size()) return nullptr;
    flat = flat.substr(0, header.size - sizeof header);
    UniqueList list(vmo_allocate_list());
    for (uint32_t i = 0; i < header.num_keys; ++i) {
        if (!take_key(flat, list.get())) return nullptr;
    }
    return list;
}

std::wstring describe(const vmo_value& value) {
    std::wstring data;
    if (value.type == REG_SZ) {
        data = from_utf16_bytes(data_of(value));
    } else if (value.type == REG_DWORD) {
        int32_t number = 0;
        data_of(value).copy(reinterpret_cast<char*>(&number), sizeof number);
        data = std::to_wstring(number);
    } else {
        return {};
    }
    return format(L"->value:\n name: %ls\n action: %d\n type: %d\n data: %ls\n size: %d\n", value.name, value.action,
                  value.type, data.c_str(), value.size);
}

std::wstring describe(const vmo_list& list) {
    std::wstring text;
    for_each_node(list.first_key, list.num_keys, [&](const vmo_key& key) {
        text +=
            format(L"key:\n key name: %ls\n key action: %d\n num_values: %d\n", key.name, key.action, key.num_values);
        for_each_node(key.first_value, key.num_values, [&](const vmo_value& value) { text += describe(value); });
    });
    return text;
}

std::optional<std::string> digest_text(const wchar_t* path) {
    uint8_t digest[16];
    if (md5digest_file(path, digest) != 0) return std::nullopt;
    return to_hex(bytes_of(digest));
}

}  // namespace

vmo_list* vmo_allocate_list() {
    auto list = allocate<vmo_list>();
    if (list) list->size = sizeof(ListRecord);
    return list.release();
}

void vmo_free_list(vmo_list* list) {
    if (!list) return;
    for_each_node(list->first_key, list->num_keys, [](vmo_key& key) {
        for_each_node(key.first_value, key.num_values, [](vmo_value& value) {
            heap_free(value.data);
            heap_free(&value);
        });
        heap_free(&key);
    });
    heap_free(list);
}

int vmo_add_key(int action, const wchar_t* name, vmo_list* list) {
    if (!list || !name || !can_grow(*list, sizeof(KeyRecord))) return 0;
    auto key = allocate<vmo_key>();
    if (!key) return 0;
    key->action = action;
    set_name(key->name, name);
    link(key.release(), list->first_key, list->last_key, list->num_keys);
    list->size += sizeof(KeyRecord);
    return 1;
}

int vmo_add_value_ex(int action, uint32_t type, const wchar_t* name, const void* data, uint32_t size,
                     uint32_t key_index, vmo_list* list) {
    if (!list || !name || (size > 0 && !data) || key_index >= list->num_keys) return 0;
    if (!can_grow(*list, uint64_t{size} + sizeof(ValueRecord))) return 0;
    auto value = allocate<vmo_value>();
    if (!value) return 0;
    *value = {.action = action, .type = type, .size = size};
    set_name(value->name, name);
    if (size > 0) {
        value->data = allocate<char>(size).release();
        if (!value->data) return 0;
        std::memcpy(value->data, data, size);
    }
    vmo_key& key = key_at(*list, key_index);
    link(value.release(), key.first_value, key.last_value, key.num_values);
    list->size += sizeof(ValueRecord) + size;
    return 1;
}

int vmo_add_value(int action, uint32_t type, const wchar_t* name, const void* data, uint32_t size, vmo_list* list) {
    return list && list->num_keys > 0 && vmo_add_value_ex(action, type, name, data, size, list->num_keys - 1, list);
}

int vmo_list_to_buffer(const vmo_list* list, void** buffer, uint32_t* size) {
    if (!buffer || !size) return 0;
    const auto flat = flat_form(list);
    *buffer = flat ? allocate<char>(flat->size()).release() : nullptr;
    if (!*buffer) return 0;
    *size = static_cast<uint32_t>(flat->copy(static_cast<char*>(*buffer), flat->size()));
    return 1;
}

int vmo_buffer_to_list(const void* buffer, uint32_t size, vmo_list** list) {
    if (list) *list = nullptr;
    if (!buffer || !list) return 0;
    if (size == 0) std::memcpy(&size, buffer, sizeof size);
    *list = rebuild({static_cast<const char*>(buffer), size}).release();
    return *list != nullptr;
}

int vmo_equal_lists(const vmo_list* first, const vmo_list* second, int* status) {
    const auto a = flat_form(first);
    const auto b = flat_form(second);
    if (status) *status = !a ? -1 : !b ? -2 : 0;
    return a && a == b;
}

int vmo_save_list(const wchar_t* path, const vmo_list* list) {
    return guarded(false, [&] { return path && list && replace_file(path, flatten(*list)); });
}

int vmo_load_list(const wchar_t* path, vmo_list** list) {
    if (list) *list = nullptr;
    return path && list && guarded(false, [&] {
               if (const auto flat = read_file(path)) *list = rebuild(*flat).release();
               return *list != nullptr;
           });
}

int vmo_save_list_dbg(const wchar_t* path, const vmo_list* list) {
    return guarded(false, [&] { return path && list && replace_file(path, utf16_bytes(L'\uFEFF' + describe(*list))); });
}

int vmo_save_list_md5(const wchar_t* list_path, const wchar_t* side_path) {
    return side_path && guarded(false, [&] {
               const auto digest = digest_text(list_path);
               return digest && replace_file(side_path, *digest);
           });
}

int vmo_list_file_valid(const wchar_t* list_path, const wchar_t* side_path) {
    return side_path && guarded(false, [&] {
               const auto stored = read_file(side_path);
               return stored && digest_text(list_path) == stored->substr(0, stored->find('\0'));
           });
}
