#include "update/transfer/schemes.h"

#include <gtest/gtest.h>

namespace vemo::xferfile {
namespace {

TEST(Schemes, UrlsBecomeWhatLibcurlIsGiven) {
    const struct {
        const char* url;
        const char* curl;
    } cases[] = {
        {"http://host:8080/a b/c.txt", "http://host:8080/a%20b/c.txt"},
        {"https://host/~user/x-y_z.bin", "https://host/~user/x-y_z.bin"},
        {"ftps://u@host/dir/f%.bin", "ftp://u@host/dir/f%25.bin"},
        {"sftp://host/tmp/\xc3\xa4.txt", "sftp://host/tmp/%C3%A4.txt"},
        {"file:///C:/data/x", "file:///C%3A/data/x"},
        {"ftp://host", "ftp://host"},
    };
    for (const auto& c : cases) EXPECT_EQ(curl_url(c.url), c.curl) << c.url;
    EXPECT_EQ(curl_url("HTTP://host/x"), std::nullopt);  // the prefixes have their case
    EXPECT_EQ(curl_url("C:\\x"), std::nullopt);
}

TEST(Schemes, LocalPathsAndUrlsAreToldApart) {
    EXPECT_EQ(split_local_path("C:\\data\\x.bin"), "C:\\data\\x.bin");
    EXPECT_EQ(split_local_path("file://C:/data/x.bin"), "C:/data/x.bin");
    EXPECT_EQ(split_local_path("sftp://host/x"), std::nullopt);
    EXPECT_EQ(split_local_path("Http://host/x"), "Http://host/x");
    EXPECT_EQ(scheme_by_name("SFTP://"), Scheme::sftp);
    EXPECT_EQ(scheme_by_name("smb://"), std::nullopt);
    EXPECT_EQ(scheme_prefix(Scheme::ftps), "ftps://");
}

}  // namespace
}  // namespace vemo::xferfile
