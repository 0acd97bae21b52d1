#include "update/fetch/source.h"

#include <gtest/gtest.h>

namespace vemo::update {
namespace {

TEST(Source, Parsing) {
    update_url_t url;
    ASSERT_EQ(update_url_parse(url, "HTTP://Host/x"), 0);
    EXPECT_EQ(url.scheme, Scheme::http);
    EXPECT_EQ(url.host, "Host");
    EXPECT_EQ(url.path, "x");

    ASSERT_EQ(update_url_parse(url, "ftp://u:p@ss@h:2121/dir\""), 0);
    EXPECT_EQ(url.scheme, Scheme::ftp);
    EXPECT_EQ(url.user, "u");
    EXPECT_EQ(url.password, "p@ss");
    EXPECT_EQ(url.host, "h");
    EXPECT_EQ(url.port, 2121);
    EXPECT_EQ(url.path, "dir");
    EXPECT_EQ(transfer_address(url, "catalog.lua"), "ftp://h/dir/catalog.lua");
    EXPECT_EQ(printable_address(url), "ftp://u@h:2121/dir");

    ASSERT_EQ(update_url_parse(url, "file://C:/updates"), 0);
    EXPECT_EQ(transfer_address(url, "catalog.lua"), "file://C:/updates/catalog.lua");

    ASSERT_EQ(update_url_parse(url, "https://host"), 0);
    EXPECT_EQ(url.path, "");
    EXPECT_EQ(transfer_address(url, "catalog.lua"), "https://host//catalog.lua");

    EXPECT_EQ(without_password("gopher://u:p@w@host/x:y@z"), "gopher://u@host/x:y@z");
    EXPECT_EQ(without_password("gopher://host/x"), "gopher://host/x");
    EXPECT_EQ(update_url_parse(url, ""), 87);
    EXPECT_EQ(update_url_parse(url, "gopher://host/x"), 87);
}

TEST(Source, TheAuthorityEndsAtItsFirstSlash) {
    const struct {
        const char* text;
        const char* user;
        const char* password;
        const char* host;
        long port;
        const char* path;
    } cases[] = {
        {"http://host:8080/pkgs@2", "", "", "host", 8080, "pkgs@2"},
        {"ftp://me:p%2Fw%40rd%3A@host/pkgs", "me", "p/w@rd:", "host", 0, "pkgs"},
        {"ftp://me:raw@pw@host:21/a@b/c:d@e", "me", "raw@pw", "host", 21, "a@b/c:d@e"},
        {"http://a%40b@host", "a@b", "", "host", 0, ""},
        // A zero byte would cut them short: that escape stays as written.
        {"ftp://m%00e:pw%00x@host/pkgs", "m%00e", "pw%00x", "host", 0, "pkgs"},
    };
    for (const auto& c : cases) {
        update_url_t url;
        ASSERT_EQ(update_url_parse(url, c.text), 0) << c.text;
        EXPECT_EQ(url.user, c.user) << c.text;
        EXPECT_EQ(url.password, c.password) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
    }
    EXPECT_EQ(without_password("ftp://me:p%2Fw@host/a:b@c"), "ftp://me@host/a:b@c");
    // Without a scheme the text is read as if one stood before it.
    EXPECT_EQ(without_password("me:secret@host/x"), "me@host/x");

    update_url_t url;
    ASSERT_EQ(update_url_parse(url, "http://good?@evil/x"), 0);
    EXPECT_EQ(url.host, "good");
    EXPECT_EQ(url.user, "");
    EXPECT_EQ(transfer_address(url, "catalog.lua"), "http://good/%3F@evil/x/catalog.lua");
}

TEST(Source, EscapingAndChildren) {
    EXPECT_EQ(url_escape("my pkg/a.b-c_d~e\xE4%?#;\"@:+"), "my%20pkg/a.b-c_d~e%E4%25%3F%23%3B%22@:+");
    update_url_t parent;
    ASSERT_EQ(update_url_parse(parent, "http://user:pw@host:8080/base"), 0);
    parent.response_code = 404;
    const update_url_t child = update_url_child(parent, "tools");
    EXPECT_EQ(child.path, "base/tools");
    EXPECT_EQ(child.password, "pw");
    EXPECT_EQ(child.port, 8080);
    EXPECT_EQ(child.response_code, 0);
}

}  // namespace
}  // namespace vemo::update
