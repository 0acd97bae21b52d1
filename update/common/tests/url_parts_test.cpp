#include "update/common/url_parts.h"

#include <gtest/gtest.h>

namespace vemo::update {
namespace {

TEST(UrlParts, UserInformationLiesBeforeTheFirstSlash) {
    const UrlParts in_path = split_url("host:8080/pkgs@2");
    EXPECT_FALSE(in_path.has_user_information);
    EXPECT_EQ(in_path.host, "host");
    EXPECT_EQ(in_path.port, "8080");
    EXPECT_EQ(in_path.path, "pkgs@2");

    const UrlParts both = split_url("me:p@w:x@host/a@b/c");
    EXPECT_EQ(both.user, "me");
    EXPECT_EQ(both.password, "p@w:x");
    EXPECT_EQ(both.host, "host");
    EXPECT_EQ(both.port, std::nullopt);
    EXPECT_EQ(both.path, "a@b/c");

    const UrlParts user_alone = split_url("me@host");
    EXPECT_TRUE(user_alone.has_user_information);
    EXPECT_EQ(user_alone.user, "me");
    EXPECT_EQ(user_alone.password, std::nullopt);
    EXPECT_EQ(user_alone.path, std::nullopt);
}

TEST(UrlParts, AQueryOrAFragmentEndsTheAuthorityToo) {
    for (const char* text : {"good?@evil/", "good#@evil/", "good?u:p@evil"}) {
        const UrlParts parts = split_url(text);
        EXPECT_EQ(parts.host, "good") << text;
        EXPECT_FALSE(parts.has_user_information) << text;
        EXPECT_EQ(parts.path, std::string_view(text).substr(4)) << text;
    }
    EXPECT_EQ(split_url("me@good:8080?x/y").port, "8080");
}

TEST(UrlParts, PercentEncodingGivesBackTheText) {
    const std::string text = "a:b@c/d%e f\xE4-._~";
    EXPECT_EQ(percent_encode(text), "a%3Ab%40c%2Fd%25e%20f%E4-._~");
    EXPECT_EQ(percent_decode(percent_encode(text)), text);
}

TEST(UrlParts, PercentDecoding) {
    EXPECT_EQ(percent_decode("p%2Fw%40rd%3a%25"), "p/w@rd:%");
    // What is no escape stays as it stands.
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%4"), "%4");
    EXPECT_EQ(percent_decode("%zz%+1"), "%zz%+1");
    EXPECT_EQ(percent_decode("%00x%000"), "%00x%000");
}

}  // namespace
}  // namespace vemo::update
