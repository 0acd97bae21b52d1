#include "hostutil/tracker.h"

#include "hostutil/allocation_tracker.h"

namespace {

vemo::AllocationTracker tracker;

}  // namespace

void* xmalloc(size_t size, const char* file, unsigned line) { return tracker.allocate(size, file, line); }

void* xcalloc(size_t count, size_t size, const char* file, unsigned line) {
    return tracker.allocate_zeroed(count, size, file, line);
}

void* xHeapAlloc(HANDLE heap, DWORD flags, size_t size, const char* file, unsigned line) {
    return tracker.allocate_on(heap, flags, size, file, line);
}

void xfree(void* block) { tracker.release(block); }

BOOL xHeapFree(HANDLE heap, DWORD flags, void* block) { return tracker.release_on(heap, flags, block); }

void add_mem_info(void* block, size_t size, const char* file, unsigned line) { tracker.add(block, size, file, line); }

unsigned remove_mem_info(void* block) { return tracker.remove(block); }

void add(void* block, size_t size, const char* file, unsigned line) { tracker.add(block, size, file, line); }

void erase(unsigned index) { tracker.erase(index); }

void clear() { tracker.clear(); }

void report_mem_leak() { tracker.report(); }
