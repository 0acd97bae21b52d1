#include "update/service/request_file.h"

#include <gtest/gtest.h>

namespace vemo::update {
namespace {

TEST(RequestFile, WhatIsWrittenIsReadBack) {
    const UpdateRequest request{"ftp://user:@host/updates", "0a1b", 1};
    EXPECT_EQ(request_text(request), "url=\"ftp://user:@host/updates\"\npw=\"0a1b\"\newf=\"1\"\n");
    const std::optional<UpdateRequest> read = read_request(request_text(request));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url, request.url);
    EXPECT_EQ(read->sealed_password, request.sealed_password);
    EXPECT_EQ(read->ewf, 1);
    EXPECT_EQ(read_request("url=\"http://h/x\"\n")->ewf, std::nullopt);
}

TEST(RequestFile, ValuesAreFoundAsOldFilesHoldThem) {
    // A line that names ewf before the URL does not count; the value ends at the last quote.
    const std::optional<UpdateRequest> read = read_request("ewf=\"0\"\r\n  url=\"http://h/a\"b\" tail\r\newf=\"-1\"");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url, "http://h/a\"b");
    EXPECT_EQ(read->ewf, -1);
    EXPECT_EQ(request_value("url=\"unterminated", "url"), "unterminated");
    EXPECT_EQ(read_request("ewf=\"1\"\n"), std::nullopt);
    EXPECT_EQ(read_request(""), std::nullopt);
}

TEST(RequestFile, PasswordsAreTakenOutOfTheUrl) {
    const struct {
        const char* url;
        const char* without;
        const char* password;
    } cases[] = {
        {"ftp://user:p@ss:w@host:21/dir", "ftp://user:@host:21/dir", "p@ss:w"},
        {"HTTPS://me:secret@host/x", "HTTPS://me:@host/x", "secret"},
        {"http://me@host/x", "http://me@host/x", ""},
        {"http://me:@host/x", "http://me:@host/x", ""},
        {"file://C:/u:p@x", "file://C:/u:p@x", ""},
        // The authority ends at its first "/": what stands behind it is path, however many "@" it holds.
        {"http://host:8080/pkgs@2", "http://host:8080/pkgs@2", ""},
        {"ftp://me:p%2Fw%40rd@host/pkgs", "ftp://me:@host/pkgs", "p/w@rd"},
        {"ftp://me:p%2F@host:21/a@b:c", "ftp://me:@host:21/a@b:c", "p/"},
        // So does a "?" or a "#"; and a URL without a scheme keeps no password either.
        {"http://good?u:p@evil/", "http://good?u:p@evil/", ""},
        {"gopher://me:secret@host/x", "gopher://me:@host/x", "secret"},
        {"me:secret@host/x", "me:@host/x", "secret"},
    };
    for (const auto& c : cases) {
        const SplitUrl split = split_password(c.url);
        EXPECT_EQ(split.url, c.without) << c.url;
        EXPECT_EQ(split.password, c.password) << c.url;
    }
}

TEST(RequestFile, AUrlMustFitOneLineAndOneArgument) {
    EXPECT_TRUE(fits_request_file("http://host/path with blanks/ä"));
    EXPECT_FALSE(fits_request_file("http://host/x\nurl=\"http://evil/\""));
    EXPECT_FALSE(fits_request_file("http://host/x\" -evil"));
    EXPECT_FALSE(fits_request_file(std::string("http://host/x\0y", 15)));
}

}  // namespace
}  // namespace vemo::update
