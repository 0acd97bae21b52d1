#include "tray/tracker.h"

#include <cstdint>

#include "hostutil/allocation_tracker.h"
#include "tray/log.h"

namespace tray {
namespace {

vemo::AllocationTracker tracker;

}  // namespace

void* xmalloc(size_t size, const char* file, unsigned line) { return tracker.allocate(size, file, line); }

void* xcalloc(size_t count, size_t size, const char* file, unsigned line) {
    return tracker.allocate_zeroed(count, size, file, line);
}

void* xHeapAlloc(HANDLE heap, DWORD flags, size_t size, const char* file, unsigned line) {
    xplogDbg(kLogName, L"xHeapAlloc: Bytes: %i", static_cast<int>(size));
    void* const block = tracker.allocate_on(heap, flags, size, file, line);
    if (block) {
        // The line has room for 32 bits of the address; the record keeps all of it.
        xplogDbg(kLogName, L"xHeapAlloc addMemInfo: 0x%08x %i %S %i",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(block)), static_cast<int>(size), file ? file : "",
                 static_cast<int>(line));
    }
    return block;
}

void xfree(void* block) { tracker.release(block); }

BOOL xHeapFree(HANDLE heap, DWORD flags, void* block) {
    xplogDbg(kLogName, L"xHeapFree");
    return tracker.release_on(heap, flags, block);
}

void add_mem_info(void* block, size_t size, const char* file, unsigned line) { tracker.add(block, size, file, line); }

unsigned remove_mem_info(void* block) { return tracker.remove(block); }

void add(void* block, size_t size, const char* file, unsigned line) { tracker.add(block, size, file, line); }

void erase(unsigned index) { tracker.erase(index); }

void clear() { tracker.clear(); }

void report_mem_leak() { tracker.report(); }

}  // namespace tray
