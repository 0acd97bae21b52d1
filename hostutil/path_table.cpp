#include "hostutil/path_table.h"

#include <map>
#include <mutex>
#include <set>

#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr wchar_t kPathsKey[] = L"SOFTWARE\\VEMO\\AGENT\\PATHS";
constexpr wchar_t kPlaceholder[] = L" ";
constexpr size_t kLongestValue = 511;

const keyvallist* table() {
    // The DLLs load theirs when they are attached.
    [[maybe_unused]] static const bool loaded = kBuild.is_static && (prepareKeyValueList(), true);
    return regItem;
}

// A key that the table lacks is a fault of the installation or of the program that asks, which the callers never
// see: they go on with the blank. So it is logged, once per key and process, in words that a search can find. The
// key is noted before the message is written, so that the log's own lookup of a missing key comes back here once.
void note_missing(const wchar_t* key) {
    static std::mutex guard;
    static auto& noted = *std::make_unique<std::set<std::wstring, std::less<>>>().release();  // as the narrow table
    if (!key) return;
    const KeepLastError keep;
    {
        const std::scoped_lock lock(guard);
        if (!noted.emplace(key).second) return;
    }
    wchar_t program[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring name = own_log_name();
    Log{name.c_str()}.warning(L"Path key %s is not in the path table (asked by %s)", key, file_name_of(program));
}

const keyvallist* find(const wchar_t* key) {
    for (const keyvallist* node = table(); node && key; node = node->next)
        if (std::wcscmp(node->key, key) == 0) return node;
    guarded([&] { note_missing(key); });
    return nullptr;
}

const char* find(const char* key) {
    // Never freed: a thread may still look a path up while the process ends.
    static const auto& narrow_table = *[] {
        auto copy = std::make_unique<std::map<std::string, std::string, std::less<>>>();
        for (const keyvallist* node = table(); node; node = node->next)
            copy->emplace(to_ansi(node->key), to_ansi(node->value));
        return copy.release();
    }();
    const auto entry = key ? narrow_table.find(key) : narrow_table.end();
    if (entry != narrow_table.end()) return entry->second.c_str();
    if (key) note_missing(from_ansi(key).c_str());
    return nullptr;
}

template <class Char> Char* fill_with_argument(Char* block, const Char* value, const Char* text) {
    if (!block) return nullptr;
    if (!value) {
        block[0] = ' ';
        return block;
    }
    copy_cut(value, block, MAX_PATH);
    const size_t length = std::char_traits<Char>::length(block);
    if (text) copy_cut(text, block + length, MAX_PATH - length);
    return block;
}

}  // namespace

keyvallist* regItem = nullptr;

keyvallist* keyvallist_append(keyvallist* list, const wchar_t* key, const wchar_t* value) {
    if (!key || !value) return list;
    HeapPtr<wchar_t> key_copy(heap_text(key));
    HeapPtr<wchar_t> value_copy(heap_text(value));
    keyvallist* const node = key_copy && value_copy ? heap_new<keyvallist>() : nullptr;
    if (node) *node = {key_copy.release(), value_copy.release()};
    return append_node(list, node);
}

void keyvallist_free(keyvallist* list) {
    while (list) {
        const HeapPtr<keyvallist> node(std::exchange(list, list->next));
        free_on_process_heap(node->key);
        free_on_process_heap(node->value);
    }
}

void LoadListFromRegistry() {
    const KeepLastError keep;
    guarded([] {
        const UniqueKey key = open_key(HKEY_LOCAL_MACHINE, kPathsKey, KEY_READ, RegView::x32);
        // Every program reads the table as it starts, so each value costs one registry call, not two.
        for (const auto& [name, value] : read_values(key.get())) {
            if (value.is_text() && value.text().size() <= kLongestValue)
                regItem = keyvallist_append(regItem, name.c_str(), value.text().c_str());
        }
    });
}

void prepareKeyValueList() {
    regItem = keyvallist_append(regItem, L"xxx", kPlaceholder);
    LoadListFromRegistry();
}

const wchar_t* keyvallist_ValueByKey(const wchar_t* key) {
    const keyvallist* const node = find(key);
    return node ? node->value : kPlaceholder;
}

wchar_t* keyvallist_ValueByKeyArg(const wchar_t* key, const wchar_t* text) {
    const keyvallist* const node = find(key);
    return fill_with_argument<wchar_t>(heap_new<wchar_t>(MAX_PATH), node ? node->value : nullptr, text);
}

const char* keyvallist_ValueByKeyA(const char* key) {
    const char* const value = guarded(nullptr, [&] { return find(key); });
    return value ? value : " ";
}

char* keyvallist_ValueByKeyArgA(const char* key, const char* text) {
    const char* const value = guarded(nullptr, [&] { return find(key); });
    return fill_with_argument(static_cast<char*>(std::calloc(MAX_PATH, 1)), value, text);
}
