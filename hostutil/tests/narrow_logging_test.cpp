// The static build's narrow log front ends: their conversions must read narrow text wherever the pattern says text.
#include "hostutil/logging.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/encoding.h"
#include "base/files.h"
#include "hostutil/path_table.h"

using namespace vemo;

namespace {

std::wstring last_line() {
    const std::wstring text = decode_text(read_file(from_ansi(keyvallist_ValueByKeyA("xplog_txt"))).value_or(""));
    const size_t end = text.find_last_not_of(L'\n');
    return end == text.npos ? L"" : text.substr(text.rfind(L'\n', end) + 1, end - text.rfind(L'\n', end));
}

TEST(NarrowLog, ReadsEveryTextConversionAsNarrow) {
    xplogProcessName = "narrowtest";
    const std::pair<std::function<void()>, std::wstring> cases[] = {
        {[] { xplogErrA("%s and %S", "abcdef", "narrow"); }, L"ERROR abcdef and narrow"},
        {[] { xplogErrA("%%s|%.2s|%5s|%-4s|", "abcdef", "ab", "ab"); }, L"ERROR %s|ab|   ab|ab  |"},
        {[] { xplogErrA("%c%hc%%%d%%s", 'x', 'y', 7); }, L"ERROR xy%7%s"},
        {[] { xplogDbgA("%zu %ls", size_t{12}, L"wide"); }, L" narrowtest DEBUG 12 wide"},
    };
    for (const auto& [log, expected] : cases) {
        log();
        EXPECT_TRUE(last_line().ends_with(expected)) << to_utf8(last_line());
    }
    xplogErrA(nullptr);
}

TEST(NarrowLog, CutsALongMessage) {
    xplogProcessName = "narrowtest";
    xplogErrA("%s", std::string(1200, 'z').c_str());
    EXPECT_TRUE(last_line().ends_with(L"ERROR " + std::wstring(999, L'z')));
}

}  // namespace
