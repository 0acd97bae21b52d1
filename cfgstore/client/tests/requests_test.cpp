// The client against scripted replies, also those that a sound daemon never gives.
#include <gtest/gtest.h>

#include <thread>

#include "cfgstore/client/session.h"
#include "cfgstore/client/tests/connection.h"

using namespace vemo;

namespace {

class Requests : public testing::Test, public Connection {
protected:
    Requests() { record.stream = uio_new_socket(ours, cfg::kReadAndWrite); }
    ~Requests() override { getsetup_close(s); }

    void start_transaction() {
        say("ACK <Transaction ID: 1f>\n");
        ASSERT_EQ(getsetup_transaction_start(s), 0);
    }

    getsetup_t record{};
    getsetup_t* s = &record;
};

TEST_F(Requests, EveryReplyLeavesTheSessionInStep) {
    const struct {
        std::string reply;
        int result;
        const char* text;
    } cases[] = {
        {"ACK <&lt&amp;&x>\n", 0, "<&;&x"},
        {"ACK <vlist>\n", 0, "vlist"},
        {"ACK <a\nb>\n", 0, "a\nb"},
        {"ACK <1234567890>\n", -1, "123456789"},
        {"ACK <12345678901>\n", 1, "-"},
        {"ACK <" + std::string(9000, 'x') + ">\n", 1, "-"},
        {"ACK x>\n", 1, "-"},
        {"WHAT <ever>\n", 3, "-"},
        {"NAK <Usage: get <classpath>>\n", 3, "-"},
        {"NAK <Class not found>\n", 8, "-"},
        {"NAK <Value not found>\n", 6, "-"},
        {"NAK <Read only connection to setup daemon>\n", 10, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 40));
        say(c.reply + "ACK <next>\n");
        char text[10] = "-";
        EXPECT_EQ(getsetup_getvalueA(s, "a", text, sizeof text), c.result);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(getsetup_getvalueA(s, "b", text, sizeof text), 0);
        EXPECT_STREQ(text, "next");
    }
}

TEST_F(Requests, ListsEndAtTheirClosingTagEvenWhenTheyDoNotFit) {
    const std::string reply = "ACK\n<vlist>\n<a>x=</vlist></a></vlist>\n";
    say(reply + reply + "NAK <Unknown class>\n");
    char text[32];
    EXPECT_EQ(getsetup_valuelist(s, "a", text, 4), 1);
    EXPECT_EQ(getsetup_nodelist(s, nullptr, text, sizeof text), 0);
    EXPECT_STREQ(text, "\n<a>x=</vlist></a>");
    EXPECT_EQ(getsetup_superclasses(s, "b", text, sizeof text), 8);
    EXPECT_STREQ(text, "Unknown class");
    EXPECT_EQ(heard(), "valuelist a\nnodelist\nsuperclasses b\n");
}

TEST_F(Requests, WideReadsCountBytesAndLeaveTheDestinationAloneOnFailure) {
    say("ACK <abcd>\nACK <\xFF>\nACK <äb>\nACK <cut");
    hang_up();
    wchar_t text[4] = L"-";
    EXPECT_NE(getsetup_getvalueW(s, L"a", text, sizeof text), 0);
    EXPECT_EQ(getsetup_getvalueW(s, L"a", text, sizeof text), 1);
    EXPECT_STREQ(text, L"-");
    EXPECT_EQ(getsetup_vgetvalueW(s, L"a", text, sizeof text), 0);
    EXPECT_EQ(getsetup_getvalueW(s, L"a", text, sizeof text), 1);
    EXPECT_STREQ(text, L"äb");
}

TEST_F(Requests, ChangesNameTheirLayerAndTransaction) {
    start_transaction();
    say("ACK <1f>\nACK <1f>\nACK <1f>\nACK <7>\nACK <1f>\nACK <1f>\nNAK <Cannot write local profile>\nACK <1f>\n");
    int number = 0;
    EXPECT_EQ(getsetup_setvalueA(s, "a", "a<b&[c]>"), 0);
    EXPECT_EQ(getsetup_setusergroupvalueW(s, "a", L"€"), 0);
    EXPECT_EQ(getsetup_resetgroupvalueW(s, L"a"), 0);
    EXPECT_EQ(getsetup_newuserinstance(s, "a%", &number), 0);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(getsetup_delinstance(s, "a0"), 0);
    EXPECT_EQ(getsetup_sessioncleanup(s), 0);
    EXPECT_STREQ(error_to_string(s, getsetup_transaction_commit(s)), "Cannot write local profile");
    EXPECT_EQ(getsetup_transaction_abort(s), 0);
    EXPECT_EQ(getsetup_transaction_commit(s), 7);
    EXPECT_EQ(getsetup_setvalueA(s, "a", "b"), 7);
    EXPECT_EQ(heard(),
              "tran start\nset a <a&ltb&amp&lbc&rb&gt> 1f\nsetusergroupvalue a <€> 1f\nresetgroupvalue a 1f\n"
              "newuserinstance <a%> 1f\ndelinstance <a0> 1f\nusersettingscleanup 1f\ntran commit 1f\n"
              "tran discard 1f\n");
}

TEST_F(Requests, WhatWouldBreakTheRequestIsNotSent) {
    start_transaction();
    int number = 0;
    for (const char* word : {"", "a b", "a\nexit", "a\r", "a\t", "<a", "a>"}) {
        EXPECT_EQ(getsetup_numinstancesA(s, word, &number), 4) << word;
        EXPECT_EQ(getsetup_getinstancenr(s, "a%", word, &number), 4) << word;
        EXPECT_EQ(getsetup_setvalueA(s, word, "x"), 4) << word;
        EXPECT_EQ(getsetup_resetvalueA(s, word), 4) << word;
        EXPECT_EQ(getsetup_delinstance(s, word), 4) << word;
    }
    EXPECT_EQ(getsetup_resetvalueW(s, std::wstring(512, L'a').c_str()), 4);
    EXPECT_EQ(getsetup_setvalueA(s, "a", (std::string(8187, 'x') + "&").c_str()), 5);
    EXPECT_EQ(getsetup_setvalueW(s, L"a", std::wstring(4096, L'ä').c_str()), 5);
    EXPECT_EQ(getsetup_setvalueW(s, L"a", L"\xD800"), 1);
    EXPECT_EQ(heard(), "tran start\n");
}

TEST(Session, WaitsForALateDaemonAndKeepsAbsentApartFromFailed) {
    std::thread daemon([] {
        Sleep(3000);
        const int listener = icnet_open_server_port(7001, 1, 1);
        const int socket = icnet_socket_accept(listener, nullptr);
        const std::string replies =
            "ACK <JA>\nNAK <No value available>\nACK <de_DE>\nNAK <Value not found>\nACK <Hi>\n";
        send(socket, replies.data(), static_cast<int>(replies.size()), 0);
        icnet_socket_close(socket);
        closesocket(listener);
    });
    cfg::Session store;
    EXPECT_TRUE(store);
    EXPECT_TRUE(store.get_bool(L"a").value_or(false));
    EXPECT_TRUE(store.get_int("b").absent());
    EXPECT_EQ(store.translated("c").value_or(L""), L"Hi");
    EXPECT_TRUE(store.get("hung.up").failed());
    store.close();
    EXPECT_TRUE(store.count("closed%").failed());
    daemon.join();
}

}  // namespace
