#include "install/RegSeed/item.h"

#include "base/encoding.h"

namespace vemo::regseed {
namespace {

LSTATUS last_status() { return static_cast<LSTATUS>(GetLastError()); }

LSTATUS store(const RegLine& line, const RegValue& value) {
    return write_value(line.hive(), line.key, line.value_name(), value, line.view());
}

LSTATUS edit_text(const RegLine& line, bool append) {
    const std::optional<RegValue> current = current_value(line);
    if (!current) {
        if (last_status() != ERROR_FILE_NOT_FOUND) return last_status();
        return append ? store(line, line.value()) : ERROR_SUCCESS;
    }
    if (line.type == L"dword") return store(line, line.value());
    if (!current->is_text() && current->type != REG_MULTI_SZ) return ERROR_UNSUPPORTED_TYPE;

    std::wstring text = whole_text(*current);
    const size_t found = text.find(line.data);
    if (append == (found != text.npos)) return ERROR_SUCCESS;
    if (append) {
        text += line.data;
    } else {
        text.erase(found, line.data.size());
    }
    // The value keeps its type: a Path that stopped being expandable would break the system.
    return store(line,
                 current->type == REG_MULTI_SZ ? RegValue::of_texts({text}) : RegValue::of_text(text, current->type));
}

}  // namespace

LSTATUS writeRegistryItem(const RegLine& line, Direction direction) {
    const bool forward = direction == Direction::forward;
    const bool deletes = line.mark == Mark::minus && (line.name.empty() || line.data.empty());
    if (deletes && forward) return deleteRegistryItem(line);
    if (line.name.empty())
        return create_key(line.hive(), line.key, KEY_READ, line.view()) ? ERROR_SUCCESS : last_status();
    if (deletes || line.mark == Mark::none) return store(line, line.value());
    return edit_text(line, (line.mark == Mark::plus) == forward);
}

LSTATUS deleteRegistryItem(const RegLine& line) {
    if (line.name.empty()) return delete_key_tree(line.hive(), line.key, line.view());
    return delete_value(line.hive(), line.key, line.value_name(), line.view());
}

std::optional<RegValue> current_value(const RegLine& line) {
    return read_value(line.hive(), line.key, line.value_name(), line.view());
}

std::wstring whole_text(const RegValue& value) {
    if (value.type != REG_MULTI_SZ) return value.text();
    const std::wstring text = from_utf16_bytes(value.bytes);
    return text.substr(0, text.find_last_not_of(L'\0') + 1);
}

}  // namespace vemo::regseed
