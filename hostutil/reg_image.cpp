#include "hostutil/reg_image.h"

#include <cstring>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/text.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/text.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kFailed = -1;

// The file has no way to write a line break in a name, and one left as it is would start a line of its own.
bool is_one_line(const wchar_t* text) { return text && !std::wcspbrk(text, L"\r\n"); }

template <class Node> Node* find_node(Node* list, wchar_t* Node::*name, const wchar_t* wanted) {
    while (list && wcscasecmp(list->*name, wanted) != 0) list = list->next;
    return list;
}

template <class Node> MallocPtr<Node> new_node() {
    return MallocPtr<Node>(static_cast<Node*>(std::calloc(1, sizeof(Node))));
}

xp_reg_key* find_or_add_key(xp_reg_key** image, const wchar_t* path) {
    if (!image || !is_one_line(path)) return nullptr;
    if (xp_reg_key* const key = find_node(*image, &xp_reg_key::path, path)) return key;
    MallocPtr<xp_reg_key> key = new_node<xp_reg_key>();
    MallocPtr<wchar_t> copy(_wcsdup(path));
    if (!key || !copy) return nullptr;
    *key = {*image, copy.release()};
    return *image = key.release();
}

std::wstring quoted(std::wstring_view text) {
    return L'"' + replace_all(replace_all(text, L"\\", L"\\\\"), L"\"", L"\\\"") + L'"';
}

std::wstring hex_list(std::string_view bytes) {
    std::wstring list;
    for (const unsigned char byte : bytes) list += format(list.empty() ? L"%02x" : L",%02x", byte);
    return list;
}

std::wstring string_data(const RegValue& value) {
    const std::wstring text = value.text();
    return is_one_line(text.c_str()) ? quoted(text) : L"hex(1):" + hex_list(RegValue::of_text(text).bytes);
}

std::wstring value_data(const xp_reg_value& value) {
    const std::string_view bytes(static_cast<const char*>(value.data), value.size);
    DWORD number = 0;
    switch (value.type) {
        case REG_SZ:
            return string_data({REG_SZ, std::string(bytes)});
        case REG_DWORD:
            bytes.copy(reinterpret_cast<char*>(&number), sizeof number);
            return format(L"dword:%08lx", number);
        case REG_BINARY:
            return L"hex:" + hex_list(bytes);
        case XP_REG_DELETE:
            return L"-";
        default:
            // An import reads the type as hexadecimal.
            return format(L"hex(%lx):", value.type) + hex_list(bytes);
    }
}

std::wstring file_text(const xp_reg_key* image) {
    std::wstring text = L"Windows Registry Editor Version 5.00\n";
    for (const xp_reg_key* key = image; key; key = key->next) {
        text += format(L"\n[%s]\n", key->path);
        for (const xp_reg_value* value = key->values; value; value = value->next) {
            const std::wstring name = value->name;
            text += (name == L"@" ? name : quoted(name)) + L'=' + value_data(*value) + L'\n';
        }
    }
    return text;
}

}  // namespace

int xp_reg_create_key(xp_reg_key** image, const wchar_t* path) { return find_or_add_key(image, path) ? 0 : kFailed; }

int xp_reg_set_value(xp_reg_key** image, const wchar_t* path, const wchar_t* name, DWORD type, const void* data,
                     DWORD size) {
    if (!is_one_line(name)) return kFailed;
    MallocPtr<xp_reg_value> spare = new_node<xp_reg_value>();
    MallocPtr<wchar_t> name_copy(_wcsdup(name));
    HeapPtr<BYTE> data_copy(data ? heap_new<BYTE>(size) : nullptr);
    if (!spare || !name_copy || (data && !data_copy)) return kFailed;
    if (data) std::memcpy(data_copy.get(), data, size);

    xp_reg_key* const key = find_or_add_key(image, path);
    if (!key) return kFailed;
    xp_reg_value* value = find_node(key->values, &xp_reg_value::name, name);
    if (!value) {
        spare->next = key->values;
        value = key->values = spare.release();
    }
    std::free(value->name);
    heap_free(value->data);
    *value = {value->next, name_copy.release(), data_copy.release(), data ? size : 0, type};
    return 0;
}

int xp_reg_save(const xp_reg_key* image, const wchar_t* file) {
    if (!image) {
        xpDeleteFile(file);
        return 0;
    }
    return guarded(ERROR_NOT_ENOUGH_MEMORY, [&] {
        const std::wstring text = file_text(image);
        const UniqueHandle target(xpCreateUTF16File(file, XP_FILE_CREATE));
        return target && write_all(target.get(), utf16_bytes(text)) ? 0 : kFailed;
    });
}

void xp_reg_free(xp_reg_key* image) {
    while (image) {
        const MallocPtr<xp_reg_key> key(std::exchange(image, image->next));
        std::free(key->path);
        while (key->values) {
            const MallocPtr<xp_reg_value> value(std::exchange(key->values, key->values->next));
            std::free(value->name);
            heap_free(value->data);
        }
    }
}
