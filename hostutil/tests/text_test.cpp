#include "hostutil/text.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

wchar_t window_library_upper(wchar_t letter) {
    CharUpperBuffW(&letter, 1);
    return letter;
}

// The comparison folds case as the window library's own case change does, for every letter and not ASCII alone.
TEST(Text, CaseFoldingComparesEveryLetterAsTheWindowLibraryUppercasesIt) {
    for (unsigned code = 1; code < 0xFFFF; ++code) {
        const wchar_t letter[] = {static_cast<wchar_t>(code), 0};
        const wchar_t upper[] = {window_library_upper(letter[0]), 0};
        const wchar_t next[] = {static_cast<wchar_t>(code + 1), 0};
        ASSERT_EQ(wcsncasecmp(letter, upper, 1), 0) << code;
        ASSERT_EQ(wcsncasecmp(letter, next, 1), upper[0] == window_library_upper(next[0]) ? 0 : 1) << code;
    }
    EXPECT_EQ(wcscasecmp(L"Größe Été", L"GRÖßE éTÉ"), 0);
    EXPECT_EQ(wcscasecmp(L"Été", L"Ete"), 1);
}

}  // namespace
