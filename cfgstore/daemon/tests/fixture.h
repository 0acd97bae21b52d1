#pragma once

#include <gmock/gmock.h>

#include "cfgstore/daemon/tests/memory_store.h"

namespace vemo::cfgstore {

constexpr char kDefinition[] = R"(
<net> node_action=<net>
    <host> value=<box> type=<string> displayname[de_de]=<Rechner> </host>
    <fixed> value=<1> runtime=<no> </fixed>
    <dev%> node_action=<dev>
        <ip> value=<none> </ip>
        <title> value=<###LOC_DEFAULT###> </title>
        <title_localized> displayname[en_us]=<Card> displayname[de_de]=<Karte> </title_localized>
    </dev%>
</net>
<quiet> <xy> value=<0> </xy> </quiet>
<userinterface>
    <language> value=<en_US> </language>
    <keyboard> <layout> value=<us> </layout> </keyboard>
    <user0> <password> value=<> </password> <password_enabled> value=<false> </password_enabled> </user0>
</userinterface>)";

class StoreTest : public testing::Test {
protected:
    StoreTest() { define(store, kDefinition); }

    std::string ask(const std::string& request) { return converse(store, request + "\n"); }

    // Sends the requests, which lack their id, in a transaction of their own. Every one has to be accepted.
    void transact(std::initializer_list<std::string> requests, const std::string& end = "commit") {
        const std::string id = format("%x", ++transactions);
        std::string lines = "tran start\n";
        for (const std::string& request : requests) lines += request + " " + id + "\n";
        host.files.erase("setup.ini");
        host.files.erase("group.ini");
        EXPECT_THAT(converse(store, lines + "tran " + end + " " + id + "\n"), testing::Not(testing::HasSubstr("NAK")));
    }

    std::string last_actions() { return host.files[format("action %x", transactions)]; }

    MemoryHost host;
    Store store{host, false};
    unsigned transactions = 0;
};

}  // namespace vemo::cfgstore
