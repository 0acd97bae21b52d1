// Internal: what the families of the library share.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "base/handles.h"
#include "hostutil/convenience.h"

namespace vemo::hostutil {

// The three builds share their objects and differ in this record, which each of them defines.
struct Build {
    bool is_static;
    const wchar_t* log_name;
};
extern const Build kBuild;

// The log name of the library's own messages; in the static build that of the process.
std::wstring own_log_name();

// The library's own messages. The static build keeps quiet.
void log_error(const wchar_t* format, const auto&... values) {
    if (!kBuild.is_static) Log{kBuild.log_name}.error(format, values...);
}
void log_info(const wchar_t* format, const auto&... values) {
    if (!kBuild.is_static) Log{kBuild.log_name}.info(format, values...);
}
void log_debug(const wchar_t* format, const auto&... values) {
    if (!kBuild.is_static) Log{kBuild.log_name}.debug(format, values...);
}

// For the few errors that the static build logs too.
void log_error_in_every_build(const wchar_t* format, const auto&... values) {
    const KeepLastError keep;
    Log{own_log_name().c_str()}.error(format, values...);
}

// Windows' text for an error; empty when it has none.
std::wstring system_message(DWORD error);

// The text with its environment variables expanded; a failure is logged.
std::optional<std::wstring> expand_or_log(const wchar_t* text);

// A path below System32 as this process reaches the system's own folder: a 32-bit program on a 64-bit Windows sees
// SysWOW64 under that name, and the real one as Sysnative. Other paths come back as they are.
std::wstring native_system_path(std::wstring_view path);

// Zeroed records on the process heap; null when memory runs out.
template <class Record> Record* heap_new(size_t count = 1) {
    return static_cast<Record*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count * sizeof(Record)));
}
// Logs a failure.
void heap_free(void* block);

// Terminated copies on the process heap; null when memory runs out.
wchar_t* heap_text(std::wstring_view text);
char* heap_text(std::string_view text);

// Copies what fits into `room` characters, with a terminator.
template <class Char>
void copy_cut(std::type_identity_t<std::basic_string_view<Char>> text, Char* buffer, size_t room) {
    if (room > 0) buffer[text.copy(buffer, room - 1)] = 0;
}

// Hangs a node at the end of a singly linked list and returns the head.
template <class Node> Node* append_node(Node* list, Node* node) {
    Node** end = &list;
    while (*end) end = &(*end)->next;
    *end = node;
    return list;
}

// A narrow argument as the wide one of the same call. Null stays null, and memory running out makes it null.
class Widened {
public:
    explicit Widened(const char* text) noexcept;
    operator const wchar_t*() const { return text_ ? text_->c_str() : nullptr; }

private:
    std::optional<std::wstring> text_;
};

}  // namespace vemo::hostutil
