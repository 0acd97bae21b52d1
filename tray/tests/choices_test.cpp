#include "tray/settings/choices.h"

#include <gtest/gtest.h>

namespace tray {
namespace {

using Texts = std::vector<std::wstring>;

TEST(Choices, AnAddressHasFourBytes) {
    for (const wchar_t* text : {L"0.0.0.0", L"255.255.255.255", L"192.168.001.20"}) {
        EXPECT_TRUE(isDottedAddress(text)) << text;
    }
    for (const wchar_t* text : {L"", L"1.2.3", L"1.2.3.4.5", L"1.2.3.", L"1..3.4", L"256.1.1.1", L"1.2.3.0004",
                                L"1.2.3.4%", L"1.2.3.-0", L" 1.2.3.4"}) {
        EXPECT_FALSE(isDottedAddress(text)) << text;
    }
}

TEST(Choices, ARangeIsSplitAtItsBrackets) {
    const std::pair<const wchar_t*, Texts> cases[] = {
        {L"[us] or [German (CH)][]", {L"us", L"German (CH)", L""}},
        {L"[open", {}},
        {L"]", {}},
        {L"abc]", {L"bc"}},
        {L"[a]b]", {L"a", L"a]b"}},
    };
    for (const auto& [range, items] : cases) EXPECT_EQ(splitRange(range), items) << range;
}

TEST(Choices, TheLastEqualEntryWins) {
    EXPECT_EQ(findLast({L"de", L"us", L"de", L"DE"}, L"de"), 2U);
    EXPECT_EQ(findLast({L"de"}, L"fr"), std::nullopt);
}

TEST(Choices, AModeNeedsBothHalves) {
    const DisplayMode mode = parseDisplayMode(L"a@b@60").value();
    EXPECT_EQ(mode.resolution, L"a@b");
    EXPECT_EQ(mode.frequency, L"60");
    for (const wchar_t* name : {L"", L"800x600", L"@60", L"800x600@"}) EXPECT_FALSE(parseDisplayMode(name)) << name;
}

}  // namespace
}  // namespace tray
