#include "update/dialogs/PatchProbe/source_url.h"

#include <gtest/gtest.h>

namespace vemo::update {
namespace {

TEST(SourceUrl, SettingsMakeTheUrl) {
    const struct {
        SourceSettings settings;
        const char* url;
        const char* password;
    } cases[] = {
        {{"HTTPS", "pkgs", "host", std::nullopt, std::nullopt, ""}, "https://host:443/pkgs", ""},
        {{"http", "pkgs", "host", "", "", ""}, "http://host:80/pkgs", ""},
        {{"http", "a/b", "host", "8080", "me", "secret"}, "http://me:@host:8080/a/b", "secret"},
        {{"ftp", "pkgs", "host", "2121", "me", "secret"}, "ftp://me:@host/pkgs", "secret"},
        {{"ftp", "pkgs", "host", "2121", "me", ""}, "ftp://host/pkgs", ""},
        // A user that holds what ends a user or an authority is percent-encoded.
        {{"ftp", "pkgs", "host", "", "dom\\me:x@evil/", "secret"}, "ftp://dom%5Cme%3Ax%40evil%2F:@host/pkgs", "secret"},
        {{"smb", "C:/updates", std::nullopt, std::nullopt, std::nullopt, ""}, "file:///C:/updates", ""},
    };
    for (const auto& c : cases) {
        const std::optional<SourceUrl> source = compose_source_url(c.settings);
        ASSERT_TRUE(source) << c.url;
        EXPECT_EQ(source->url, c.url);
        EXPECT_EQ(source->password, c.password) << c.url;
    }
}

TEST(SourceUrl, MissingSettingsFail) {
    EXPECT_FALSE(compose_source_url({std::nullopt, "p", "h", {}, {}, ""}));
    EXPECT_FALSE(compose_source_url({"http", std::nullopt, "h", {}, {}, ""}));
    EXPECT_FALSE(compose_source_url({"ftp", "p", std::nullopt, {}, {}, ""}));
    EXPECT_FALSE(compose_source_url({"https", "p", "", {}, {}, ""}));
}

}  // namespace
}  // namespace vemo::update
