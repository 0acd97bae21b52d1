#include "base/text.h"

#include <gtest/gtest.h>

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/handles.h"
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

namespace vemo {
namespace {

using Texts = std::vector<std::string>;

TEST(Text, SplittingKeepsEmptyFieldsButNoLineAfterTheLast) {
    EXPECT_EQ(split(";a;;", ';'), (Texts{"", "a", "", ""}));
    EXPECT_EQ(split_lines("a\r\n\nb\n"), (Texts{"a", "", "b"}));
    EXPECT_EQ(split_lines(""), Texts{});
}

TEST(Text, ATagValueRunsFromTheOpeningTagInAnyCaseToItsClosingTag) {
    const struct {
        std::wstring_view line, value;
    } cases[] = {
        {L"\t<Name>base</Name>", L"base"},      {L"<NAME>base</Name>", L"base"},
        {L"<Name>base</NAME>", L"base</NAME>"}, {L"<Name>base", L"base"},
        {L"</Name><name>base</Name>", L"base"}, {L"<Names>base</Names>", L""},
    };
    for (const auto& [line, value] : cases) EXPECT_EQ(extractTagValue(line, L"Name"), value) << to_utf8(line);
}

TEST(Text, OnlyWholeNumbersThatFitAreParsed) {
    EXPECT_EQ(parse_number<int>(L"-12"), -12);
    EXPECT_EQ(parse_number<unsigned char>("ff", 16), 255);
    for (const wchar_t* text : {L"", L" 1", L"1x", L"65536", L"-1", L"\x131"})
        EXPECT_FALSE(parse_number<unsigned short>(text)) << text;
}

TEST(Text, HexGoesBothWays) {
    EXPECT_EQ(to_hex(std::string_view("\0\xAB", 2)), "00ab");
    EXPECT_EQ(from_hex("00Ab"), std::string("\0\xAB", 2));
    for (const char* digits : {"a", "0g", "-1"}) EXPECT_FALSE(from_hex(digits)) << digits;
}

TEST(Text, FormattingHasNoLimit) {
    const std::wstring long_text(70'000, L'x');
    EXPECT_EQ(format(L"%s %hs", long_text.c_str(), "end"), long_text + L" end");
    EXPECT_EQ(format("%70000d", 7).size(), 70'000u);
}

TEST(Encoding, TheByteOrderMarkDecides) {
    EXPECT_EQ(decode_text(std::string_view("\xFF\xFE\xFC\0", 4)), L"ü");
    EXPECT_EQ(decode_text("\xEF\xBB\xBF\xC3\xBC"), L"ü");
    EXPECT_EQ(decode_text("\xFC"), L"ü");
}

TEST(Encoding, LookAlikesNeverBecomeQuotesOrSeparators) { EXPECT_EQ(to_code_page(1252, L"\xFF02\xFF3C"), "??"); }

TEST(CommandLine, WindowsReadsBackTheSameArguments) {
    const std::vector<std::wstring> arguments = {L"", L"a b", LR"(C:\a b\)", LR"(say "hi")", LR"(\\"\)", L"a\tb"};
    int count = 0;
    const LocalPtr<wchar_t*> words(CommandLineToArgvW(command_line(LR"(C:\a b\c.exe)", arguments).c_str(), &count));
    EXPECT_STREQ(words.get()[0], LR"(C:\a b\c.exe)");
    EXPECT_EQ(std::vector<std::wstring>(words.get() + 1, words.get() + count), arguments);
}

}  // namespace
}  // namespace vemo
