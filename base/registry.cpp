#include "base/registry.h"

#include <cstring>

#include "base/encoding.h"
#include "base/text.h"

namespace vemo {
namespace {

constexpr DWORD kLongestKeyName = 255;
constexpr DWORD kLongestValueName = 16383;

REGSAM in_view(REGSAM access, RegView view) { return access | static_cast<REGSAM>(view); }
LSTATUS last_status() { return static_cast<LSTATUS>(GetLastError()); }

std::nullopt_t fail(LSTATUS status) {
    SetLastError(status);
    return std::nullopt;
}

std::vector<std::wstring> enumerate(DWORD longest, auto name_at) {
    std::vector<std::wstring> names;
    std::wstring name(longest, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = longest + 1;
        if (name_at(index, name.data(), &length) != ERROR_SUCCESS) return names;
        names.push_back(name.substr(0, length));
    }
}

}  // namespace

RegValue RegValue::of_text(std::wstring_view text, DWORD type) {
    return {type, std::string(utf16_bytes(text)).append(sizeof(wchar_t), '\0')};
}

RegValue RegValue::of_texts(const std::vector<std::wstring>& texts) {
    std::wstring block;
    for (const std::wstring& text : texts) block += text + L'\0';
    return of_text(block, REG_MULTI_SZ);
}

RegValue RegValue::of_dword(DWORD number) {
    return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number)};
}

std::wstring RegValue::text() const {
    const std::wstring all = from_utf16_bytes(bytes);
    return all.substr(0, all.find(L'\0'));
}

std::vector<std::wstring> RegValue::texts() const {
    std::vector<std::wstring> texts = split(from_utf16_bytes(bytes), L'\0');
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
    return texts;
}

UniqueKey open_key(HKEY root, const std::wstring& path, REGSAM access, RegView view) {
    UniqueKey key;
    SetLastError(RegOpenKeyExW(root, path.c_str(), 0, in_view(access, view), key.put()));
    return key;
}

UniqueKey create_key(HKEY root, const std::wstring& path, REGSAM access, RegView view) {
    UniqueKey key;
    SetLastError(
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, in_view(access, view), nullptr, key.put(), nullptr));
    return key;
}

std::optional<RegValue> read_value(HKEY key, const std::wstring& name) {
    RegValue value;
    DWORD size = 256;
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA) {
        value.bytes.resize(size);
        auto* const data = reinterpret_cast<BYTE*>(value.bytes.data());
        status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, data, &size);
    }
    if (status != ERROR_SUCCESS) return fail(status);
    value.bytes.resize(size);
    return value;
}

std::optional<RegValue> read_value(HKEY root, const std::wstring& path, const std::wstring& name, RegView view) {
    const UniqueKey key = open_key(root, path, KEY_QUERY_VALUE, view);
    if (!key) return std::nullopt;
    return read_value(key.get(), name);
}

std::optional<std::wstring> read_text(HKEY root, const std::wstring& path, const std::wstring& name, RegView view) {
    const auto value = read_value(root, path, name, view);
    if (!value) return std::nullopt;
    if (!value->is_text()) return fail(ERROR_UNSUPPORTED_TYPE);
    return value->text();
}

std::optional<DWORD> read_dword(HKEY root, const std::wstring& path, const std::wstring& name, RegView view) {
    const auto value = read_value(root, path, name, view);
    if (!value) return std::nullopt;
    DWORD number;
    if (value->type != REG_DWORD || value->bytes.size() != sizeof number) return fail(ERROR_UNSUPPORTED_TYPE);
    std::memcpy(&number, value->bytes.data(), sizeof number);
    return number;
}

LSTATUS write_value(HKEY key, const std::wstring& name, const RegValue& value) {
    return RegSetValueExW(key, name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.bytes.data()),
                          static_cast<DWORD>(value.bytes.size()));
}

LSTATUS write_value(HKEY root, const std::wstring& path, const std::wstring& name, const RegValue& value,
                    RegView view) {
    const UniqueKey key = create_key(root, path, KEY_SET_VALUE, view);
    return key ? write_value(key.get(), name, value) : last_status();
}

LSTATUS write_text(HKEY root, const std::wstring& path, const std::wstring& name, std::wstring_view text,
                   RegView view) {
    return write_value(root, path, name, RegValue::of_text(text), view);
}

LSTATUS write_dword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD number, RegView view) {
    return write_value(root, path, name, RegValue::of_dword(number), view);
}

LSTATUS delete_value(HKEY root, const std::wstring& path, const std::wstring& name, RegView view) {
    const UniqueKey key = open_key(root, path, KEY_SET_VALUE, view);
    return key ? RegDeleteValueW(key.get(), name.c_str()) : last_status();
}

LSTATUS delete_key_tree(HKEY root, const std::wstring& path, RegView view) {
    if (trim(path.c_str(), L"\\").empty()) return ERROR_INVALID_PARAMETER;
    // RegDeleteTreeW knows no views, so it gets the opened key and empties it.
    const UniqueKey key = open_key(root, path, DELETE | KEY_READ | KEY_SET_VALUE, view);
    if (!key) return last_status();
    if (const LSTATUS status = RegDeleteTreeW(key.get(), nullptr)) return status;
    return RegDeleteKeyExW(root, path.c_str(), in_view(0, view), 0);
}

std::vector<std::wstring> subkey_names(HKEY key) {
    return enumerate(kLongestKeyName, [&](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::wstring> value_names(HKEY key) {
    return enumerate(kLongestValueName, [&](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::pair<std::wstring, RegValue>> read_values(HKEY key) {
    std::vector<std::pair<std::wstring, RegValue>> values;
    std::wstring name(kLongestValueName, L'\0');
    std::string data(1024, '\0');
    for (DWORD index = 0;;) {
        DWORD length = kLongestValueName + 1;
        DWORD type = REG_NONE;
        auto size = static_cast<DWORD>(data.size());
        const LSTATUS status = RegEnumValueW(key, index, name.data(), &length, nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &size);
        if (status == ERROR_MORE_DATA && size > data.size()) {
            data.resize(size);  // and the same value again
            continue;
        }
        if (status != ERROR_SUCCESS) return values;
        values.emplace_back(name.substr(0, length), RegValue{type, data.substr(0, size)});
        ++index;
    }
}

}  // namespace vemo
