#include "devservices/bootprepd/firmware_name.h"

#include <gtest/gtest.h>

namespace bootprep {
namespace {

TEST(FirmwareName, StaysInItsTagsAndWithinTheLine) {
    EXPECT_EQ(firmware_name_line("Lab <2> & co"), "<FirmwareName>Lab <2> & co</FirmwareName>\n");

    const std::string cut = firmware_name_line(std::string(600, 'a'));
    EXPECT_EQ(cut.size(), kNameLineLimit);
    EXPECT_TRUE(cut.ends_with("a</FirmwareName>\n"));

    // "ü" is two bytes; neither half of it may stay at the cut.
    const std::size_t room = kNameLineLimit - 14 - 16;
    for (const std::size_t before : {room - 1, room - 2}) {
        const std::string line = firmware_name_line(std::string(before, 'a') + "\xc3\xbc" + "tail");
        const std::string kept = line.substr(14, line.size() - 14 - 16);
        EXPECT_TRUE(kept == std::string(before, 'a') || kept == std::string(before, 'a') + "\xc3\xbc") << before;
        EXPECT_TRUE(line.ends_with("</FirmwareName>\n"));
        EXPECT_LE(line.size(), kNameLineLimit);
    }
}

}  // namespace
}  // namespace bootprep
