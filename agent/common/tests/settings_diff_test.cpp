#include <gtest/gtest.h>

#include <string>

#include "agent/common/settings_exchange.h"
#include "cfgstore/tree/scanner.h"
#include "cfgstore/vlist/text.h"

using namespace vemo;
using namespace vemo::agent;

namespace {

vlist_list tree_of(const std::string& text) {
    cfgstore::TextSource source(text);
    vlist_list tree;
    EXPECT_EQ(vlist_parse(source, 0, tree), 0) << text;
    return tree;
}

const std::string kDevice =
    "<vlist><net><dns%><uuid></uuid><ip></ip></dns%>"
    "<dns0>nodetype=<group><uuid>value=<u-1>groupvalue=<u-1></uuid><ip>groupvalue=<1.1.1.1></ip></dns0>"
    "</net></vlist>";

// A server instance pairs with the device instance that has its uuid in the same layer, and only with that one.
TEST(ServerDiff, AUuidPairsOnlyWithinItsLayer) {
    struct Case {
        const char* name;
        std::string server_instance;
        bool paired;
    };
    const Case cases[] = {
        {"same layer", "<dns5>nodetype=<group><uuid>groupvalue=<u-1></uuid><ip>groupvalue=<2.2.2.2></ip></dns5>", true},
        {"other layer", "<dns5><uuid>value=<u-1></uuid><ip>value=<2.2.2.2></ip></dns5>", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        vlist_list server =
            tree_of("<vlist><net><dns%><uuid></uuid><ip></ip></dns%>" + each.server_instance + "</net></vlist>");
        vlist_list device = tree_of(kDevice);
        diff_server_settings(server, device);

        const vlist_list& net = device.find("vlist")->children.find("net")->children;
        const vlist_node* added = net.find("dns1");
        EXPECT_EQ(added == nullptr, each.paired);
        EXPECT_EQ(server.find("vlist")->children.find("net")->children.find(each.paired ? "dns0" : "dns1") != nullptr,
                  true);
        if (added) {
            EXPECT_TRUE(added->marks & MARK_NEW_INSTANCE);
            EXPECT_EQ(added->node_type, cfg::Layer::local);
            EXPECT_EQ(added->children.find("uuid")->value.value_or(""), "u-1");
        }
    }
}

}  // namespace
