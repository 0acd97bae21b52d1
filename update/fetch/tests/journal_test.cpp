#include "update/fetch/journal.h"

#include <gtest/gtest.h>

#include "base/encoding.h"

namespace vemo::update {
namespace {

std::string file_of(std::wstring_view text) { return "\xFF\xFE" + std::string(utf16_bytes(text)); }

TEST(Journal, WrittenJournalReadsBackAndOddTextsStayOnTheirLine) {
    const Journal journal = {{L"base", L"3", L"First release"}, {L"tools", L"12", L"Line\r\nbreak\tand \x7F\u00e4!"}};
    const JournalReading reading = journal_parse(journal_format(journal));
    ASSERT_EQ(reading.error, kJournalOk);
    ASSERT_EQ(reading.entries.size(), 2u);
    EXPECT_EQ(reading.entries[0], journal[0]);
    EXPECT_EQ(reading.entries[1].description, L"Line  break\tand  \u00e4!");
}

TEST(Journal, ReadingFaults) {
    const struct {
        std::string content;
        int error;
        size_t records;
    } cases[] = {
        {"", kJournalNoMark, 0},
        {"name: a\n", kJournalNoMark, 0},
        {file_of(L"name: a\r\nversion: 1\r\ndescription: d\r\n\r\n"), kJournalBadCharacter, 0},
        {file_of(L"name: a\nversion: 1\ndescription: d\nextra: x\n\nname: b\nversion: 2\n"), kJournalOk, 2},
        {file_of(L"version: 1\nname: a\ndescription: d\n\n"), kJournalWrongKey, 0},
        {file_of(L"name: a\nversion: 1\ndescription: d\n\nname"), kJournalEndInKey, 1},
        {file_of(L"name: a\nversion: 1\ndescription: d\n\nname:b\n"), kJournalBadCharacter, 1},
    };
    for (const auto& test : cases) {
        const JournalReading reading = journal_parse(test.content);
        EXPECT_EQ(reading.error, test.error) << test.content.size();
        EXPECT_EQ(reading.entries.size(), test.records) << test.content.size();
    }
}

TEST(Journal, PutReplacesByExactName) {
    Journal journal;
    journal_put(journal, L"a", L"1", L"one");
    journal_put(journal, L"A", L"2", L"two");
    journal_put(journal, L"a", L"3", L"three");
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal_find(journal, L"a")->version, L"3");
    EXPECT_EQ(journal_find(journal, L"b"), nullptr);
}

TEST(History, BlocksAreFoundByTagsEvenBehindAnOddOne) {
    const std::string odd =
        "\xFF\xFE" +
        std::string(utf16_bytes(
            L"<UpdEntry>\n\t<Name>odd</Name>\n\t<Description>one\nmore line</Description>\n\t<Version>1</Version>\n"
            L"\t<InstalledOn>x</InstalledOn>\n\t<ScriptDigest></ScriptDigest>\n\t<ScriptDigestUUID></"
            L"ScriptDigestUUID>\n"
            L"</UpdEntry>\n"));
    const std::string content =
        odd + history_block({L"base", L"desc\nwith break\tand tab", L"3", L"Tue Dec 29 05:47:01 2026", L"ab", L"id"});
    EXPECT_TRUE(history_contains_text(content, L"base", L"3"));
    EXPECT_TRUE(history_contains_text(content, L"odd", L"1"));
    EXPECT_FALSE(history_contains_text(content, L"Base", L"3"));
    EXPECT_FALSE(history_contains_text(content, L"base", L"30"));
    EXPECT_FALSE(history_contains_text("", L"base", L"3"));
    const std::vector<HistoryEntry> entries = history_parse(content);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].description, L"desc with break\tand tab");
    EXPECT_EQ(entries[1].uuid, L"id");
}

}  // namespace
}  // namespace vemo::update
