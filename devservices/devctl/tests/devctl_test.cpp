#include <gmock/gmock.h>

#include "base/encoding.h"
#include "devservices/devctl/device_ids.h"
#include "devservices/devctl/options.h"
#include "devservices/devctl/presence_tag.h"

namespace devservices {
namespace {

TEST(Arguments, TakeTheirMeaningFromTheCommandAndTheirPlace) {
    struct Case {
        std::vector<std::wstring> arguments;
        Command command;
        std::optional<std::wstring> inf, target, tag;
        bool silent, log, autoreboot;
    };
    const Case cases[] = {
        {{L"0", L"a.inf", L"ROOT\\X", L"b", L"r"}, Command::install, L"a.inf", L"ROOT\\X", {}, true, true, true},
        {{L"1", L"a.inf", L"e"}, Command::update, L"a.inf", {}, {}, false, true, false},
        {{L"1", L"a.inf", L"ROOT\\X", L"r"}, Command::update, L"a.inf", L"ROOT\\X", {}, false, false, true},
        {{L"7", L"@ROOT\\X\\0000", L"Reader", L"s"},
         Command::presence,
         {},
         L"@ROOT\\X\\0000",
         L"Reader",
         true,
         false,
         false},
        {{L"6", L"@ROOT\\X\\0000", L"s"}, Command::remove, {}, L"@ROOT\\X\\0000", {}, true, false, false},
        // A word that is no output mode takes the place of autoreboot, and only "r" switches it on.
        {{L"4", L"PCI\\X", L"r"}, Command::disable, {}, L"PCI\\X", {}, false, false, true},
        {{L"4", L"PCI\\X", L"x"}, Command::disable, {}, L"PCI\\X", {}, false, false, false},
        {{L"4", L"PCI\\X", L"r", L"x"}, Command::disable, {}, L"PCI\\X", {}, false, false, false},
        {{L"4", L"PCI\\X", L"S"}, Command::disable, {}, L"PCI\\X", {}, false, false, false},
        {{L"9", L"PCI\\X", L"e", L"r", L"s"}, Command::rescan, {}, L"PCI\\X", {}, false, true, true},
        {{L"10", L"PCI\\X"}, Command::other, {}, L"PCI\\X", {}, false, false, false},
        {{L"x"}, Command::other, {}, {}, {}, false, false, false},
    };
    for (const Case& c : cases) {
        const RunState state = parse_arguments(c.arguments);
        const std::string shown = vemo::to_utf8(c.arguments[0] + L" " + c.arguments.back());
        EXPECT_EQ(state.command, c.command) << shown;
        EXPECT_EQ(state.inf_path, c.inf) << shown;
        EXPECT_EQ(state.target, c.target) << shown;
        EXPECT_EQ(state.tag_name, c.tag) << shown;
        EXPECT_EQ(std::tie(state.silent, state.log, state.autoreboot), std::tie(c.silent, c.log, c.autoreboot))
            << shown;
    }
}

TEST(HardwareIds, MatchWholeOrWithoutRevisionSubsystemAndClassCode) {
    const std::vector<std::wstring> ids{L"PCI\\VEN_8086&DEV_27A6&SUBSYS_30A117AA&REV_02",
                                        L"PCI\\VEN_8086&DEV_27A6&CC_0300"};
    EXPECT_TRUE(hardware_ids_match(ids, L"pci\\ven_8086&dev_27a6&subsys_30a117aa&rev_02"));
    EXPECT_TRUE(hardware_ids_match(ids, L"PCI\\VEN_8086&DEV_27A6"));
    EXPECT_TRUE(hardware_ids_match(ids, L"pci\\ven_8086&dev_27a6"));
    EXPECT_FALSE(hardware_ids_match(ids, L"PCI\\VEN_8086&DEV_27A6&SUBSYS_30A117AA"));
    EXPECT_FALSE(hardware_ids_match(ids, L"PCI\\VEN_8086&DEV_27A"));
    EXPECT_FALSE(hardware_ids_match({}, L"PCI\\VEN_8086&DEV_27A6"));
}

// No device can be made to go under Wine, so the phantom is one that this list of present devices lacks.
TEST(Presence, ADeviceThatIsGoneIsNotInThePresentSet) {
    const std::vector<std::optional<std::wstring>> present{L"ROOT\\DISPLAY\\0000", std::nullopt,
                                                           L"PCI\\VEN_8086&DEV_27A6\\3&21436425&0&10"};
    EXPECT_TRUE(is_listed(present, L"pci\\ven_8086&dev_27a6\\3&21436425&0&10"));
    EXPECT_FALSE(is_listed(present, L"USB\\VID_0B95&PID_772B\\1")) << "gone, though its id still opens";
    EXPECT_FALSE(is_listed(present, L"PCI\\VEN_8086&DEV_27A6\\3&21436425&0&1"));
    EXPECT_FALSE(is_listed(present, L""));
    EXPECT_FALSE(is_listed({}, L"ROOT\\DISPLAY\\0000"));
}

TEST(HardwareIds, AreFoundInAnsiAndUtf16Infs) {
    const std::wstring form = search_form(L"pci\\VEN_8086&DEV_27A6&SUBSYS_30A117AA&REV_02");
    ASSERT_EQ(form, L"PCI\\VEN_8086&DEV_27A6");
    const std::string ansi_inf = "[Models]\r\n%Card%=Install, PCI\\VEN_8086&DEV_27A6\r\n";
    const std::string utf16_inf = "\xFF\xFE" + std::string(vemo::utf16_bytes(vemo::from_ansi(ansi_inf)));
    for (const std::string& inf : {ansi_inf, utf16_inf}) {
        EXPECT_TRUE(inf_mentions(inf, form, vemo::to_ansi(form)));
        EXPECT_FALSE(inf_mentions(inf, L"PCI\\VEN_8086&DEV_27A7", "PCI\\VEN_8086&DEV_27A7"));
    }
    // The search is exact: an INF that writes the id in lower case does not serve it.
    EXPECT_FALSE(inf_mentions("pci\\ven_8086&dev_27a6", form, vemo::to_ansi(form)));
    // UTF-16 without its mark is read as ANSI, where the wide id is not found.
    EXPECT_FALSE(inf_mentions(utf16_inf.substr(2), form, vemo::to_ansi(form)));
}

TEST(PresenceTag, GoesInFrontOfTheClosingSystemTag) {
    const std::string facts =
        "<System>\r\n<ProductName>Brisane</ProductName>\r\n<Reader>TRUE</Reader>\r\n</System>\r\n";
    EXPECT_EQ(with_presence_tag(facts, "Reader", false),
              "<System>\r\n<ProductName>Brisane</ProductName>\r\n<Reader>TRUE</Reader>\r\n<Reader>FALSE</Reader>\r\n"
              "</System>\r\n");
    // Whatever line end the file has: nothing of its content is cut.
    EXPECT_EQ(with_presence_tag("<System>\n<A>1</A>\n</System>", "Card", true),
              "<System>\n<A>1</A>\n<Card>TRUE</Card>\r\n</System>\r\n");
    EXPECT_EQ(with_presence_tag("<System>\r\n<A>1</A>\r\n", "Card", true), std::nullopt);
}

TEST(PresenceTag, NamesThatWouldBreakTheFileAreRefused) {
    for (const char* name : {"Reader", "_card2", "usb.reader-1"}) EXPECT_TRUE(is_valid_tag_name(name)) << name;
    for (const char* name : {"", "2card", "a b", "a>b", "</System", "a&b"})
        EXPECT_FALSE(is_valid_tag_name(name)) << name;
}

}  // namespace
}  // namespace devservices
