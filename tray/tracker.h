// The console's own allocation tracker, apart from the library's: the same operations, whose heap ones also log at
// DEBUG level. For the main thread only.
#pragma once

#include <windows.h>

namespace tray {

void* xmalloc(size_t size, const char* file, unsigned line);
void* xcalloc(size_t count, size_t size, const char* file, unsigned line);
void* xHeapAlloc(HANDLE heap, DWORD flags, size_t size, const char* file, unsigned line);
void xfree(void* block);
BOOL xHeapFree(HANDLE heap, DWORD flags, void* block);

// The file name is cut to 256 characters.
void add_mem_info(void* block, size_t size, const char* file, unsigned line);
// 0 when the block was recorded, else the number of records.
unsigned remove_mem_info(void* block);

// The list of records itself, oldest first.
void add(void* block, size_t size, const char* file, unsigned line);
void erase(unsigned index);
void clear();

// Writes the records to leak_info.txt in the current folder and forgets them.
void report_mem_leak();

}  // namespace tray
