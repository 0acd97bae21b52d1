#include "devservices/bootprepd/node_actions.h"

#include <gtest/gtest.h>

namespace bootprep {
namespace {

using Texts = std::vector<std::string>;

TEST(NodeActions, TakesOurLinesOnceInTheirFirstForm) {
    NodeActions actions;
    actions.add_file("bootprepd:network\r\nagent:restart\r\nBOOTPREPD:Display\nbootprepd:\r\n");
    actions.add_file("BootPrepD:NETWORK\r\n bootprepd:indented\r\nbootprepd:display\r\nbootprepd:last");
    EXPECT_EQ(actions.items(), (Texts{"network", "Display", "", "last"}));
    EXPECT_EQ(actions.joined(), Texts{"network;Display;;last;"});
}

TEST(NodeActions, AFileWithoutOurLinesAddsNothing) {
    NodeActions actions;
    for (const char* content : {"", "\r\n", "agent:restart\r\n", "bootprep:network\n", "xbootprepd:network\n"})
        actions.add_file(content);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(actions.joined().empty());
}

TEST(NodeActions, ALongLineIsCutWhereItIsRead) {
    NodeActions actions;
    actions.add_file("bootprepd:" + std::string(600, 'a') + "\r\n");
    ASSERT_EQ(actions.items().size(), 1u);
    EXPECT_EQ(actions.items()[0], std::string(kActionLineLimit - kActionPrefix.size(), 'a'));
}

TEST(NodeActions, ItemsAreSplitBetweenCommandLinesNeverInside) {
    NodeActions actions;
    actions.add_file("bootprepd:aaaa\nbootprepd:bbb\nbootprepd:cc\nbootprepd:dddddddddddd\nbootprepd:e\n");
    EXPECT_EQ(actions.joined(9), (Texts{"aaaa;bbb;", "cc;", "dddddddddddd;", "e;"}));
    EXPECT_EQ(actions.joined(), Texts{"aaaa;bbb;cc;dddddddddddd;e;"});
}

}  // namespace
}  // namespace bootprep
