#include "hostutil/allocation_tracker.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/boundary.h"
#include "base/files.h"
#include "base/text.h"

namespace vemo {
namespace {

constexpr size_t kLongestFileName = 256;
constexpr char kRule[] = "-----------------------------------\r\n";

}  // namespace

void* AllocationTracker::recorded(void* block, size_t size, const char* file, unsigned line) {
    if (block) add(block, size, file, line);
    return block;
}

void* AllocationTracker::allocate(size_t size, const char* file, unsigned line) {
    return recorded(std::malloc(size), size, file, line);
}

void* AllocationTracker::allocate_zeroed(size_t count, size_t size, const char* file, unsigned line) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return recorded(std::calloc(count, size), count * size, file, line);
}

void* AllocationTracker::allocate_on(HANDLE heap, DWORD flags, size_t size, const char* file, unsigned line) {
    return heap ? recorded(HeapAlloc(heap, flags, size), size, file, line) : nullptr;
}

void AllocationTracker::release(void* block) {
    remove(block);
    std::free(block);
}

BOOL AllocationTracker::release_on(HANDLE heap, DWORD flags, void* block) {
    if (!heap) return FALSE;
    remove(block);
    return HeapFree(heap, flags, block);
}

void AllocationTracker::add(void* block, size_t size, const char* file, unsigned line) {
    guarded([&] {
        allocations_.push_back({block, size, file ? std::string(file, strnlen(file, kLongestFileName)) : "", line});
    });
}

unsigned AllocationTracker::remove(void* block) {
    const auto found = std::ranges::find(allocations_, block, &Allocation::block);
    if (found == allocations_.end()) return static_cast<unsigned>(allocations_.size());
    allocations_.erase(found);
    return 0;
}

void AllocationTracker::erase(unsigned index) {
    if (index < allocations_.size()) allocations_.erase(std::next(allocations_.begin(), static_cast<ptrdiff_t>(index)));
}

std::string AllocationTracker::leak_report() const {
    std::string report = std::string("Memory Leak Summary\r\n") + kRule;
    for (const Allocation& leak : allocations_)
        report += format("address : %td\r\nsize    : %zu bytes\r\nfile    : %s\r\nline    : %u\r\n%s",
                         reinterpret_cast<ptrdiff_t>(leak.block), leak.size, leak.file.c_str(), leak.line, kRule);
    return report;
}

void AllocationTracker::report() {
    guarded(false, [this] { return replace_file(L"leak_info.txt", leak_report()); });
    clear();
}

}  // namespace vemo
