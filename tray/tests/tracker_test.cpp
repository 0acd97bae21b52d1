#include "tray/tracker.h"

#include <gtest/gtest.h>

#include <string>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "hostutil/tracker.h"

namespace tray {
namespace {

TEST(Tracker, KeepsItsOwnRecordsApartFromTheLibrarysAndLogsTheHeapCalls) {
    const std::wstring folder = LR"(C:\tracker_test)";
    ASSERT_TRUE(vemo::create_folders(folder) && SetCurrentDirectoryW(folder.c_str()));
    const HANDLE heap = HeapCreate(0, 0, 0);
    void* const kept = xmalloc(8, "kept.c", 1);
    void* const library = ::xmalloc(16, "library.c", 2);
    void* const freed = xHeapAlloc(heap, 0, 64, "freed.c", 7);
    ASSERT_TRUE(kept && library && freed);
    EXPECT_TRUE(xHeapFree(heap, 0, freed));
    EXPECT_FALSE(xHeapAlloc(nullptr, 0, 64, "none.c", 9));

    report_mem_leak();
    const std::string rule = "-----------------------------------\r\n";
    EXPECT_EQ(vemo::read_file(L"leak_info.txt"),
              "Memory Leak Summary\r\n" + rule + "address : " + std::to_string(reinterpret_cast<ptrdiff_t>(kept)) +
                  "\r\nsize    : 8 bytes\r\nfile    : kept.c\r\nline    : 1\r\n" + rule);
    EXPECT_EQ(::remove_mem_info(library), 0u) << "the library's record went with the console's";
    xfree(kept);
    ::xfree(library);
    HeapDestroy(heap);

    const std::wstring log = vemo::decode_text(vemo::read_file(vemo::path_of(L"xplog_txt")).value_or(""));
    const auto lines = [&](const std::wstring& message) {
        size_t count = 0;
        for (size_t at = 0; (at = log.find(L"devicetray DEBUG " + message + L"\n", at)) != log.npos; ++at) ++count;
        return count;
    };
    EXPECT_EQ(lines(L"xHeapAlloc: Bytes: 64"), 2u);
    EXPECT_EQ(lines(vemo::format(L"xHeapAlloc addMemInfo: 0x%08x 64 freed.c 7",
                                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(freed)))),
              1u);
    EXPECT_EQ(lines(L"xHeapFree"), 1u);
}

}  // namespace
}  // namespace tray
