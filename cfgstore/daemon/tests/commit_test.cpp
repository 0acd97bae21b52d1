#include "cfgstore/daemon/tests/fixture.h"

namespace vemo::cfgstore {
namespace {

using Commit = StoreTest;
using testing::HasSubstr;
using testing::Not;

TEST_F(Commit, RecordsAnActionPerChangedLayerAndSavesOnlyTheSavedOnes) {
    transact({"set net.host <a>", "setgroupvalue net.host <box>", "set quiet.xy <0>"});
    EXPECT_EQ(last_actions(), "net\r\nnet\r\n");
    EXPECT_EQ(host.files["setup.ini"], "<net>\n\thost=<a>\n</net>\n");
    EXPECT_EQ(host.files["group.ini"], "<net>\n\thost=<box>\n</net>\n");

    transact({"setuservalue net.host <u>", "newuserinstance <net.dev%>"});
    EXPECT_EQ(last_actions(), "dev\r\nnet\r\n");
    EXPECT_FALSE(host.files.contains("setup.ini"));

    transact({"resetvalue net.host", "resetgroupvalue net.host", "set net.dev0.ip <a>"});
    EXPECT_EQ(host.files.at("setup.ini") + host.files.at("group.ini"), "");

    transact({"set quiet.xy <1>"});
    EXPECT_FALSE(host.files.contains("action 4"));
}

TEST_F(Commit, DeletingAnInstanceClosesTheGap) {
    transact({"newinstance <net.dev%>", "newinstance <net.dev%>", "newgroupinstance <net.dev%>",
              "set net.dev1.ip <one>", "setgroupvalue net.dev2.ip <two>"});
    transact({"delinstance <net.dev0>", "newinstance <net.dev%>"}, "discard");
    EXPECT_EQ(ask("numinstances net.dev%"), "ACK <3>\n");

    transact({"delinstance <net.dev1>"});
    EXPECT_EQ(last_actions(), "dev\r\n");
    EXPECT_EQ(ask("get net.dev1.ip"), "ACK <two>\n");
    EXPECT_EQ(host.files["group.ini"],
              "<net>\n\t<dev1>\n\t\tip=<two>\n\t\tuuid=<7b30303030303030332d303030302d30>\n"
              "\t</dev1>\n\t<dev%>\n\t</dev%>\n</net>\n");
}

TEST_F(Commit, ANewInstanceSkipsANumberThatIsTaken) {
    define(store, "<net><dev1></dev1></net>");
    EXPECT_EQ(ask("tran start\nnewinstance <net.dev%> 1"), "ACK <Transaction ID: 1>\nACK <2>\n");
}

TEST_F(Commit, AnInstanceValueSetBackToTheDefaultGoesAway) {
    transact({"newinstance <net.dev%>", "set net.dev0.ip <a>", "set net.dev0.ip <none>"});
    EXPECT_EQ(ask("get net.dev0.ip"), "ACK <none>\n");

    transact({"set net.dev0.ip <a>"});
    transact({"set net.dev0.ip <none>"});
    EXPECT_EQ(ask("nodelist net.dev0"), "ACK <vlist>uuid  </vlist>\n");
}

TEST_F(Commit, DroppingADefaultLosesNothingElse) {
    transact({"newinstance <net.dev%>", "setuservalue net.dev0.ip <user>", "set net.dev0.ip <a>"});
    transact({"set net.dev0.ip <none>"});
    EXPECT_EQ(ask("get net.dev0.ip"), "ACK <user>\n");
    EXPECT_THAT(host.files.at("setup.ini"), Not(HasSubstr("ip=")));

    // The node was created for the user layer, yet its removal has to reach the profile.
    transact({"set net.dev0.ip <a>", "resetuservalue net.dev0.ip"});
    transact({"set net.dev0.ip <none>"});
    EXPECT_THAT(host.files.at("setup.ini"), Not(HasSubstr("ip=")));

    transact({"set net.dev%.ip <changed>"});
    transact({"set net.dev0.ip <none>"});
    EXPECT_EQ(ask("get net.dev0.ip"), "ACK <none>\n");
}

TEST_F(Commit, ACleanUpSparesWhatIsSetAfterIt) {
    const std::pair<std::string, std::string> layers[] = {
        {"group", "groupsettingscleanup"}, {"user", "usersettingscleanup"}, {"usergroup", "usergroupcleanup"}};
    for (const auto& [layer, clean_up] : layers) {
        const std::string set = "set" + layer + "value ";
        transact({set + "net.host <same>", set + "quiet.xy <old>", set + "userinterface.language <gone>",
                  "new" + layer + "instance <net.dev%>"});
        transact(
            {set + "userinterface.keyboard.layout <gone>", clean_up, set + "net.host <same>", set + "quiet.xy <new>"});
        EXPECT_EQ(ask("valuelist"), "ACK\n<vlist>\n<quiet>xy=<new></quiet><net>host=<same></net></vlist>\n") << layer;
        transact({clean_up});
        EXPECT_EQ(ask("valuelist"), "ACK\n<vlist>\n</vlist>\n") << layer;
    }
}

TEST_F(Commit, ThePasswordFilesFollowTheValuesThatItLeaves) {
    const std::pair<std::string, std::string> steps[] = {
        {"set userinterface.user0.password <local67890123>", ""},
        {"set userinterface.user0.password_enabled <TRUE>", "local67890123"},
        {"setgroupvalue userinterface.user0.password <group67890123>", "group67890123"},
        {"set net.host <other>", "group67890123"},
        {"resetgroupvalue userinterface.user0.password", "local67890123"},
        {"setgroupvalue userinterface.user0.password_enabled <false>", ""},
        {"groupsettingscleanup", "local67890123"},
        {"set userinterface.user0.password <short>", ""},
    };
    for (const auto& [request, password] : steps) {
        transact({request});
        EXPECT_EQ(host.files["password"], password) << request;
    }
}

}  // namespace
}  // namespace vemo::cfgstore
