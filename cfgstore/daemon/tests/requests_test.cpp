#include "cfgstore/daemon/tests/fixture.h"
#include "cfgstore/tree/error_log.h"

namespace vemo::cfgstore {
namespace {

using Requests = StoreTest;

struct Exchange {
    std::string request;
    std::string reply;
};

TEST_F(Requests, EachGetsExactlyItsOneReply) {
    const Exchange exchanges[] = {
        {"GET Net.Host extra words", "ACK <box>"},
        {" \tget  net.host\r", "ACK <box>"},
        {"get net.dev7.ip", "ACK <none>"},
        {"get net.dev7.title", "ACK <Card>"},
        {"get net", "NAK <No value available>"},
        {"get net..host", "NAK <No value available>"},
        {"get " + std::string(256, 'a'), "NAK <No value available>"},
        {"get " + std::string(4096, 'a') + " x", "NAK <Bad classpath>"},
        {"get", "NAK <Usage: get <classpath>>"},
        {"get ", "NAK <Classpath is missing>"},
        {"vget net.host.displayname[de_DE]", "ACK <Rechner>"},
        {"vget net.dev3.ip.defaultvalue", "ACK <none>"},
        {"vget net.host.groupvalue", "NAK <Value not found>"},
        {"vget net.nothing.value", "NAK <No value available>"},
        {"vget net.host..", "NAK <Entryname is missing>"},
        {"numinstances net.dev%", "ACK <0>"},
        {"numinstances net.dev", "NAK <Class is no template class>"},
        {"numinstances net.other%", "NAK <Class not found>"},
        {"getinstancenr net.dev%", "NAK <UUID is missing>"},
        {"getinstancenr net.dev 7b", "NAK <Class is no template class>"},
        {"getinstancenr net.other% 7b", "NAK <Template class not found>"},
        {"getinstancenr net.dev% 7b", "NAK <Unknown UUID>"},
        {"nodelist nothing", "NAK <Unknown class>"},
        {"foo bar", "NAK <Invalid command>"},
        {std::string(5000, 'x'), "NAK <Invalid command>"},
        {"set net.host <a\nhelp\n> 1", "NAK <No transaction active>"},
        {"resetvalue net.host 1", "NAK <No transaction active>"},
        {"usersettingscleanup 1", "NAK <No transaction active>"},
        {"newinstance <net.dev%> 1", "NAK <Invalid transaction ID: 1>"},
        {"tran", "NAK <Command start or commit or discard missing>"},
        {"tran commit", "NAK <Transaction ID Required>"},
        {"tran commit 1", "NAK <No transaction active>"},
        {"tran rollback 1", "NAK <Use tran with start, discard or commit>"},

        {"tran START now", "ACK <Transaction ID: 1>"},
        {"tran start", "NAK <Active transaction: 1>"},
        {"tran commit 2", "NAK <Invalid transaction ID: 2>"},
        {"set", "NAK <Missing arguments for set>"},
        {"set net.host", "NAK <Classpath is missing>"},
        {"set  <a\nhelp\n> 1", "NAK <Classpath is missing>"},
        {"set net.host <a>", "NAK <Transaction ID is missing>"},
        {"set net.host a 1", "NAK <Bad value>"},
        {"set net.host <a> " + std::string(1024, '1'), "NAK <Invalid transaction ID: too long>"},
        {"set net.host <" + std::string(8191, '\n') + "> 1", "NAK <Bad value>"},
        {"set net.nothing <a> 1", "NAK <Parameter not found>"},
        {"set net.fixed <2> 1", "NAK <Parameter is no runtime parameter>"},
        {"set net <a> 1", "NAK <Parameter invalid>"},
        {"set net.dev0.ip <a> 1", "NAK <Invalid instance number>"},
        {"resetvalue net.host", "NAK <Transaction ID is missing>"},
        {"resetvalue net.dev0.ip 1", "NAK <Parameter not found>"},
        {"resetuservalue net.fixed 1", "NAK <Parameter is no runtime parameter>"},
        {"newinstance <net.host> 1", "NAK <Class is no template class>"},
        {"newinstance net.dev% 1", "NAK <Bad classpath>"},
        {"newinstance <" + std::string(4096, '%') + "> 1", "NAK <Bad classpath>"},
        {"newinstance <net.dev%> 1", "ACK <0>"},
        {"newsessioninstance <net.dev%> 1", "ACK <1>"},
        {"delinstance <net.dev2> 1", "NAK <Class not found>"},
        {"delinstance <net.host> 1", "NAK <Class can not be deleted>"},
        {"set net.host junk <<" + std::string(8190, '\n') + "> 1 more", "ACK <1>"},
        {"get net.host", "ACK <box>"},
        {"tran commit 1", "ACK <1>"},
        {"get net.host", "ACK <" + std::string(8190, '\n') + ">"},
    };
    // Replies are compared in one piece, so that a request that eats its successor or spills over shows.
    std::string requests;
    std::string replies;
    for (const auto& [request, reply] : exchanges) {
        requests += request + "\n";
        replies += reply + "\n";
        Store fresh(host, false);
        define(fresh, kDefinition);
        ASSERT_EQ(converse(fresh, requests + "exit\nget net.host\n"), replies) << request;
    }
}

// A program that asks for a name that the definitions lack goes on without it, so the log must tell.
TEST_F(Requests, ANameThatTheDefinitionsLackIsLogged) {
    static std::vector<std::string> logged;
    set_error_log([](const char* message) { logged.emplace_back(message); });
    converse(store,
             "get net.nothing\nvget net.gone.value\nvget net.host.groupvalue\nget net.dev7.ip\n"
             "numinstances net.other%\ngetinstancenr net.none% 7b\ntran start\nset net.unset <a> 1\n"
             "resetvalue net.unreset 1\nnewinstance <net.new%> 1\ndelinstance <net.dev2> 1\n");
    set_error_log(nullptr);
    EXPECT_THAT(logged, testing::ElementsAre("Setting net.nothing is not defined (No value available)\n",
                                             "Setting net.gone.value is not defined (No value available)\n",
                                             "Setting net.other% is not defined (Class not found)\n",
                                             "Setting net.none% is not defined (Template class not found)\n",
                                             "Setting net.unset is not defined (Parameter not found)\n",
                                             "Setting net.unreset is not defined (Parameter not found)\n",
                                             "Setting net.new% is not defined (Class not found)\n"));
}

TEST_F(Requests, TheReadOnlyPortRefusesEveryChange) {
    const std::vector<std::string> words = split_lines(ask("help"));
    ASSERT_EQ(words.size(), 33u);
    int refused = 0;
    for (const std::string& word : std::span(words).subspan(1)) {
        refused += converse(store, word + " start\n", Access::read) == "NAK <Read only connection to setup daemon>\n";
    }
    EXPECT_EQ(refused, 19);
    EXPECT_EQ(converse(store, "set net.host <a\nhelp\n> 1\nget net.host\n", Access::read),
              "NAK <Read only connection to setup daemon>\nACK <box>\n");
}

TEST_F(Requests, TranslationsFollowTheLanguageAndFallBackToEnglish) {
    transact({"set userinterface.language <de_DE>"});
    EXPECT_EQ(ask("get net.dev0.title"), "ACK <Karte>\n");
    transact({"set userinterface.language <fr_FR>"});
    EXPECT_EQ(ask("get net.dev0.title"), "ACK <Card>\n");
}

TEST_F(Requests, NoneIsAnsweredOnceTheStoreIsClosed) {
    store.close();
    EXPECT_EQ(host.files["action 0"], "net\r\n");
    EXPECT_EQ(ask("get net.host"), "");
}

// Serves the writer's requests and, once they are answered and its connection still holds their transaction,
// calls `meanwhile`. Returns the writer's replies.
std::string while_writing(Store& store, std::string_view requests, const std::function<void()>& meanwhile) {
    struct Writer final : Connection {
        Writer(std::string_view text, const std::function<void()>& idle) : input(text), meanwhile(idle) {}
        int next_byte() override {
            const int byte = input.next_byte();
            if (byte < 0 && meanwhile) std::exchange(meanwhile, nullptr)();
            return byte;
        }
        bool send(std::string_view reply) override {
            replies += reply;
            return true;
        }

        TextSource input;
        std::function<void()> meanwhile;
        std::string replies;
    } writer(requests, meanwhile);
    dispatch_connection(writer, store, Access::change);
    return writer.replies;
}

TEST_F(Requests, ReadersSeeOnlyWhatIsCommitted) {
    transact({"newinstance <net.dev%>", "newinstance <net.dev%>"});
    const std::string reads =
        "numinstances net.dev%\nget net.dev2.uuid\nvget net.dev2.uuid.value\n"
        "getinstancenr net.dev% 7b30303030303030332d303030302d30\nnodelist net\n"
        "nodelist net.dev0\nlist\nsuperclasses net.dev0\nvlist\nshortvlist\nactivevlist\n"
        "valuelist\nvaluelist net.dev0\n";
    const std::string committed = converse(store, reads, Access::read);
    // A new instance, a node made below a committed one, a removal and a clean-up, none of them committed.
    const auto work = [](const std::string& id) {
        return "tran start\nnewinstance <net.dev%> " + id + "\nset net.dev0.ip <1.2.3.4> " + id +
               "\nset net.dev0.title <T> " + id + "\ndelinstance <net.dev1> " + id + "\ngroupsettingscleanup " + id +
               "\n";
    };

    std::string seen;
    const std::string own = while_writing(store, work("2") + "numinstances net.dev%\nnodelist net.dev0\n",
                                          [&] { seen = converse(store, reads, Access::read); });
    EXPECT_EQ(seen, committed);
    EXPECT_THAT(own, testing::EndsWith("ACK <3>\nACK <vlist>title ip uuid  </vlist>\n"));
    EXPECT_EQ(converse(store, reads, Access::read), committed) << "the end of the writer's connection";

    while_writing(store, work("3") + "tran discard 3\n", [] {});
    EXPECT_EQ(converse(store, reads, Access::read), committed) << "a discard";
    while_writing(store, work("4") + "tran commit 4\n", [] {});
    EXPECT_THAT(converse(store, "numinstances net.dev%\nnodelist net.dev0\n", Access::read),
                "ACK <2>\nACK <vlist>title ip uuid  </vlist>\n");
}

TEST(Lists, HaveTheirFormats) {
    MemoryHost host;
    Store store(host, false);
    define(store, R"(<t%> </t%>
                     <a> <d%> </d%> <p> value=<1> type=<int> n[en_us]=<E> n[de_de]=<D> </p> <q> value=<2> </q> </a>)");
    converse(store,
             "tran start\nsetuservalue a.p <u> 1\nsetgroupvalue a.p <g> 1\nnewgroupinstance <t%> 1\n"
             "setgroupvalue t0.uuid <id> 1\ntran commit 1\n");
    const Exchange exchanges[] = {
        {"vlist",
         "ACK\n<vlist>\n<t0>\n\tdeletable=<true>\n\tnodetype=<group>\n"
         "\t<uuid>\n\t\tgroupvalue=<id>\n\t\tdeletable=<true>\n\t\tnodetype=<group>\n\t</uuid>\n</t0>\n"
         "<a>\n\tdeletable=<false>\n\t<q>\n\t\tvalue=<2>\n\t\tdeletable=<false>\n\t\tdefaultvalue=<2>\n\t</q>\n"
         "\t<p>\n\t\tvalue=<1>\n\t\tgroupvalue=<g>\n\t\tuservalue=<u>\n\t\tdeletable=<false>\n"
         "\t\tdefaultvalue=<1>\n\t\ttype=<int>\n\t\tn[en_us]=<E>\n\t\tn[de_de]=<D>\n\t</p>\n"
         "\t<d%>\n\t\tdeletable=<false>\n\t</d%>\n</a>\n<t%>\n\tdeletable=<false>\n</t%>\n</vlist>\n"},
        {"shortvlist",
         "ACK\n<vlist>\n<t0>deletable=<true>\nnodetype=<group>\n"
         "<uuid>groupvalue=<id>\ndeletable=<true>\nnodetype=<group>\n</uuid></t0>"
         "<a>deletable=<false>\n<q>value=<2>defaultvalue=<2>deletable=<false>\n</q>"
         "<p>value=<1>groupvalue=<g>\nuservalue=<u>\ndefaultvalue=<1>type=<int>deletable=<false>\n</p>"
         "<d%>deletable=<false>\n</d%></a><t%>deletable=<false>\n</t%></vlist>\n"},
        {"activevlist",
         "ACK\n<vlist>\n<t0>\ndeletable=<true>\nnodetype=<group>\n"
         "<uuid>\ngroupvalue=<id>\ndeletable=<true>\nnodetype=<group>\n</uuid>\n</t0>\n"
         "<a>\ndeletable=<false>\n<q>\nvalue=<2>\ndeletable=<false>\ndefaultvalue=<2>\n</q>\n"
         "<p>\nvalue=<1>\ngroupvalue=<g>\nuservalue=<u>\ndeletable=<false>\ndefaultvalue=<1>\ntype=<int>\n"
         "n[en_us]=<E>\n</p>\n<d%>\ndeletable=<false>\n</d%>\n</a>\n<t%>\ndeletable=<false>\n</t%>\n</vlist>\n"},
        {"valuelist", "ACK\n<vlist>\n<t0>uuid=<id></t0><a>p=<u></a></vlist>\n"},
        {"valuelist a", "ACK\n<vlist>\np=<u></vlist>\n"},
        {"list", "ACK\n<t0>\n    <uuid>\n</t0>\n<a>\n    <q>\n    <p>\n    <d%>\n</a>\n<t%>\n"},
        {"list t0 get a.q", "ACK\n<uuid>\nACK <2>\n"},
        {"nodelist", "ACK\n<vlist> t0 a t%  </vlist>\n"},
        {"nodelist a", "ACK <vlist>q p d%  </vlist>\n"},
        {"superclasses", "ACK\n<vlist> t  </vlist>\n"},
        {"superclasses a", "ACK <vlist>\nd  </vlist>\n"},
    };
    for (const auto& [request, reply] : exchanges) EXPECT_EQ(converse(store, request + "\n"), reply) << request;
}

}  // namespace
}  // namespace vemo::cfgstore
