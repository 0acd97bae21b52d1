#include "devservices/edidread/edid.h"

#include <gmock/gmock.h>

#include <numeric>

#include "devservices/edidread/manufacturers.h"

namespace devservices {
namespace {

// A 1920 x 1080 monitor of 531 x 299 mm, made by "DEL" in week 12 of 2019, as a real one describes itself.
std::string monitor_block() {
    std::string block(kEdidBlockSize, '\0');
    const auto put = [&block](size_t offset, std::initializer_list<unsigned char> bytes) {
        for (const unsigned char byte : bytes) block[offset++] = static_cast<char>(byte);
    };
    put(0, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x10, 0xAC, 0x5A, 0xD0, 0x4C, 0x4A, 0x35, 0x30, 12, 29});
    put(54,
        {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58, 0x2C, 0x45, 0x00, 0x13, 0x2B, 0x21, 0x00, 0x00, 0x1E});
    put(72, {0x00, 0x00, 0x00, 0xFF, 0x00});
    block.replace(77, 13, "CFV9N99T0L0U\n");
    put(90, {0x00, 0x00, 0x00, 0xFC, 0x00});
    block.replace(95, 13, "DELL P2419H\n ");
    put(108, {0x00, 0x00, 0x00, 0xFD, 0x00, 0x38, 0x4C, 0x1E, 0x53, 0x11});
    return block;
}

std::string with_checksum(std::string block) {
    block[127] = 0;
    const unsigned sum = std::accumulate(block.begin(), block.begin() + 128, 0u, [](unsigned total, char byte) {
        return total + static_cast<unsigned char>(byte);
    });
    block[127] = static_cast<char>((256 - sum % 256) % 256);
    return block;
}

TEST(Edid, ARealShapedBlockGivesTheNineElements) {
    const std::string block = with_checksum(monitor_block());
    ASSERT_EQ(check_edid(block), EdidCheck::passed);
    const MonitorInfo monitor = decode_edid(block);
    EXPECT_EQ(monitor.vendor_id, "DEL");
    EXPECT_EQ(report_elements(1, monitor, manufacturer_name(monitor.vendor_id)),
              "<modelname1>DELL P2419H</modelname1><serialnumber1>CFV9N99T0L0U</serialnumber1>"
              "<vendorname1>Dell Inc.</vendorname1><nativeresx1>1920</nativeresx1><nativeresy1>1080</nativeresy1>"
              "<manufacweek1>12</manufacweek1><manufacdate1>2019</manufacdate1><width1>531</width1>"
              "<height1>299</height1>");
}

TEST(Edid, DamagedBlocksAreRefusedInTheirOrder) {
    const std::string good = with_checksum(monitor_block());
    std::string bad_sum = good;
    bad_sum[20] ^= 1;
    std::string bad_header = monitor_block();
    bad_header[0] = 0x01;
    EXPECT_EQ(check_edid(good.substr(0, 127)), EdidCheck::too_short);
    EXPECT_EQ(check_edid(""), EdidCheck::too_short);
    EXPECT_EQ(check_edid(bad_sum), EdidCheck::checksum);
    EXPECT_EQ(check_edid(with_checksum(bad_header)), EdidCheck::header);
    // An extension block behind the base block is neither tested nor decoded.
    EXPECT_EQ(check_edid(good + std::string(128, '\x7F')), EdidCheck::passed);
}

TEST(Edid, WeekTimingAndDescriptorsFollowTheirRules) {
    struct Case {
        unsigned char week;
        const char* element;
    };
    for (const Case c : {Case{0, "<manufacweek0>0</manufacweek0>"}, Case{54, "<manufacweek0>54</manufacweek0>"},
                         Case{55, "<manufacweek0></manufacweek0>"}, Case{255, "<manufacweek0></manufacweek0>"}}) {
        std::string block = monitor_block();
        block[16] = static_cast<char>(c.week);
        EXPECT_THAT(report_elements(0, decode_edid(block), ""), testing::HasSubstr(c.element)) << int{c.week};
    }

    // A pixel clock whose low byte is zero is still a timing, and a block with only display descriptors has none.
    std::string block = monitor_block();
    block[54] = 0x00;
    EXPECT_EQ(decode_edid(block).native_width, 1920);
    EXPECT_EQ(decode_edid(block).model_name, "DELL P2419H");
    block[55] = 0x00;
    EXPECT_EQ(decode_edid(block).native_width, 0);
    EXPECT_EQ(decode_edid(block).native_height, 0);

    // The last name wins; a text without line feed takes all thirteen characters.
    block.replace(72, 18, std::string("\0\0\0\xFC\0ABCDEFGHIJKLM", 18));
    block.replace(90, 18, std::string("\0\0\0\xFC\0ABC\n     \0\0\0\0", 18));
    EXPECT_EQ(decode_edid(block).model_name, "ABC");
    block.replace(90, 18, std::string(18, '\0'));
    EXPECT_EQ(decode_edid(block).model_name, "ABCDEFGHIJKLM");
    EXPECT_EQ(decode_edid(block).serial_number, "");
}

TEST(Manufacturers, AreFoundInAnyCase) {
    EXPECT_EQ(manufacturer_name("del"), "Dell Inc.");
    EXPECT_EQ(manufacturer_name("SAM"), manufacturer_name("sam"));
    EXPECT_FALSE(manufacturer_name("SAM").empty());
    EXPECT_EQ(manufacturer_name("@@@"), "");
    EXPECT_EQ(manufacturer_name(""), "");
}

}  // namespace
}  // namespace devservices
