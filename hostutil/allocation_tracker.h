// The blocks that are alive, each with the source file and line that made it, for a leak report. For one thread only.
// The library keeps one for its exports, and a program may keep its own beside it.
#pragma once

#include <windows.h>

#include <list>
#include <string>

namespace vemo {

class AllocationTracker {
public:
    // An allocation that fails records nothing.
    void* allocate(size_t size, const char* file, unsigned line);
    void* allocate_zeroed(size_t count, size_t size, const char* file, unsigned line);
    void* allocate_on(HANDLE heap, DWORD flags, size_t size, const char* file, unsigned line);
    // A block that was never recorded is freed all the same.
    void release(void* block);
    BOOL release_on(HANDLE heap, DWORD flags, void* block);

    // The file name is cut to 256 characters.
    void add(void* block, size_t size, const char* file, unsigned line);
    // 0 when the block was recorded, else the number of records.
    unsigned remove(void* block);
    // By position, oldest first.
    void erase(unsigned index);
    void clear() { allocations_.clear(); }

    // Writes the records to leak_info.txt in the current folder and forgets them.
    void report();

private:
    struct Allocation {
        void* block;
        size_t size;
        std::string file;
        unsigned line;
    };

    void* recorded(void* block, size_t size, const char* file, unsigned line);
    std::string leak_report() const;

    std::list<Allocation> allocations_;
};

}  // namespace vemo
