#include "hostutil/tracker.h"

#include <cstring>
#include <list>

#include "base/boundary.h"
#include "base/text.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr size_t kLongestFileName = 256;
constexpr char kRule[] = "-----------------------------------\r\n";

struct Allocation {
    void* block;
    size_t size;
    std::string file;
    unsigned line;
};

std::list<Allocation> allocations;

void* recorded(void* block, size_t size, const char* file, unsigned line) {
    if (block) add_mem_info(block, size, file, line);
    return block;
}

std::string leak_report() {
    std::string report = std::string("Memory Leak Summary\r\n") + kRule;
    for (const Allocation& leak : allocations)
        report += format("address : %td\r\nsize    : %zu bytes\r\nfile    : %s\r\nline    : %u\r\n%s",
                         reinterpret_cast<ptrdiff_t>(leak.block), leak.size, leak.file.c_str(), leak.line, kRule);
    return report;
}

}  // namespace

void* xmalloc(size_t size, const char* file, unsigned line) { return recorded(std::malloc(size), size, file, line); }

void* xcalloc(size_t count, size_t size, const char* file, unsigned line) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return recorded(std::calloc(count, size), count * size, file, line);
}

void* xHeapAlloc(HANDLE heap, DWORD flags, size_t size, const char* file, unsigned line) {
    return heap ? recorded(HeapAlloc(heap, flags, size), size, file, line) : nullptr;
}

void xfree(void* block) {
    remove_mem_info(block);
    std::free(block);
}

BOOL xHeapFree(HANDLE heap, DWORD flags, void* block) {
    if (!heap) return FALSE;
    remove_mem_info(block);
    return HeapFree(heap, flags, block);
}

void add_mem_info(void* block, size_t size, const char* file, unsigned line) { add(block, size, file, line); }

unsigned remove_mem_info(void* block) {
    const auto found = std::ranges::find(allocations, block, &Allocation::block);
    if (found == allocations.end()) return static_cast<unsigned>(allocations.size());
    allocations.erase(found);
    return 0;
}

void add(void* block, size_t size, const char* file, unsigned line) {
    guarded([&] {
        allocations.push_back({block, size, file ? std::string(file, strnlen(file, kLongestFileName)) : "", line});
    });
}

void erase(unsigned index) {
    if (index < allocations.size()) allocations.erase(std::next(allocations.begin(), static_cast<ptrdiff_t>(index)));
}

void clear() { allocations.clear(); }

void report_mem_leak() {
    guarded(false, [] { return replace_file(L"leak_info.txt", leak_report()); });
    clear();
}
