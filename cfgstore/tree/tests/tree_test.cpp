#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "cfgstore/tree/classpath.h"
#include "cfgstore/tree/instances.h"
#include "cfgstore/tree/profile_writer.h"
#include "cfgstore/tree/reader.h"

namespace vemo::cfgstore {
namespace {

ReadResult read_definition(NodeList& tree, std::string_view text) {
    TextSource source(text);
    return read_tree_text(source, tree, Strictness::go_on_after_errors);
}

ReadResult read_profile(NodeList& tree, std::string_view text, Layer layer = Layer::local) {
    TextSource source(text);
    return parse_profile(source, tree, layer);
}

// The names in list order, each with its value if it has one.
std::string outline(const NodeList& list) {
    std::string text;
    for (const setup_node& node : list) {
        const std::string* value = effective_value(node);
        text += node.name + (value ? "=" + *value : "") + " ";
    }
    return text;
}

// A letter for each token's kind, with its name and value.
std::string scan(std::string_view text, ScanMode mode) {
    TextSource source(text);
    std::string tokens;
    for (Token token; tree_tokenizer(source, mode, token);) {
        tokens.append(1, "!#OCE_L"[static_cast<int>(token.kind)]).append(token.name());
        if (token.kind == TokenKind::entry) tokens.append(":").append(token.value());
        tokens += ' ';
    }
    return tokens;
}

TEST(NodeLists, FindEveryNodeThatIsLeftWhateverWasDeletedAroundIt) {
    // Enough names that the index grows several times and its runs of taken slots overlap.
    constexpr int kNodes = 3000;
    NodeList list;
    std::vector<setup_node*> nodes;
    for (int number = 0; number < kNodes; ++number) nodes.push_back(&list.add_first("n" + std::to_string(number)));
    for (int number = 0; number < kNodes; number += 3) list.delete_node(*nodes[number]);
    for (int number = 0; number < kNodes; ++number) {
        const std::string name = "n" + std::to_string(number);
        ASSERT_EQ(list.find(name), number % 3 == 0 ? nullptr : nodes[number]) << name;
    }
    for (int number = 0; number < kNodes; number += 3) list.add_first("n" + std::to_string(number));
    for (int number = 0; number < kNodes; ++number) ASSERT_NE(list.find("n" + std::to_string(number)), nullptr);
}

TEST(Scanner, CutsTokensAsTheModeSays) {
    EXPECT_EQ(scan("<A> # <x>\r\n\tb[c]=<1. #/=\n\xff></A>", ScanMode::normal), "OA # Eb[c]:1. #/=\n\xff CA ");
    EXPECT_EQ(scan("a#", ScanMode::normal), "! ");
    EXPECT_EQ(scan("a=<cut", ScanMode::normal), "! ");
    EXPECT_EQ(scan("# cut", ScanMode::normal), "! ");
    EXPECT_EQ(scan("<<a>", ScanMode::normal), "! ! ");
    EXPECT_EQ(scan("<<a>b=<<c>", ScanMode::definition), "O<a Eb:<c ");
    EXPECT_EQ(scan("<a> \r\n</a>", ScanMode::agent), "Oa _ _ Ca ");
}

TEST(Scanner, AnAgentTokenHoldsTheLongestEntryAndNoMore) {
    const std::string entry = std::string(kMaxNameLength, 'n') + "=<" + std::string(kMaxValueLength, 'v') + ">";
    EXPECT_EQ(scan(entry, ScanMode::agent)[0], 'E');
    EXPECT_EQ(scan("n" + entry, ScanMode::agent), "L ");
}

TEST(Readers, TellCleanFromFlawedFromFailed) {
    using enum ReadResult;
    std::string deep;
    for (int level = 0; level < 1'000'000; ++level) deep += "<a>";
    const std::string longest(kMaxNameLength, 'n');
    const std::tuple<std::string, ReadResult, ReadResult> cases[] = {
        // text, as a definition, as a profile
        {"<a>xy=<></A>", clean, clean},
        {"<a>x=<></a>", flawed, clean},
        {"xy=<1>", failed, clean},
        {"<a>xy=<1>", flawed, flawed},
        {"<a>x.y=<1></a>", flawed, flawed},
        {"<a></b><c></c>", flawed, failed},
        {"<x$></x$>", clean, failed},
        {"</a><b></b>", failed, failed},
        {"<" + longest + "></" + longest + ">", clean, clean},
        {"<n" + longest + "></n" + longest + ">", failed, failed},
        {deep, failed, failed},
    };
    for (const auto& [text, as_definition, as_profile] : cases) {
        NodeList definition;
        NodeList profile;
        EXPECT_EQ(read_definition(definition, text), as_definition) << text.substr(0, 40);
        EXPECT_EQ(read_profile(profile, text), as_profile) << text.substr(0, 40);
    }
}

TEST(Readers, NumberADollarWithTheNextFreeNumber) {
    NodeList tree;
    ASSERT_EQ(read_definition(tree, "<x0></x0><x$></x$><x3></x3><x$></x$>"), ReadResult::clean);
    EXPECT_EQ(outline(tree), "x4 x3 x1 x0 ");
}

TEST(Instances, AreRenumberedInOrderWhateverTheirDigits) {
    NodeList tree;
    ASSERT_EQ(read_profile(tree, "<dev%></dev%> dev5=<c> dev01=<a> dev99999999999999999999999=<d> dev2=<b> dev1a=<no>"),
              ReadResult::clean);
    link_instances(tree);
    renumber_instances(tree, TemplateScope::all, InstanceScope::all);
    EXPECT_EQ(outline(tree), "dev1a=no dev1=b dev3=d dev0=a dev2=c dev% ");
    EXPECT_EQ(*effective_value(*tree.find("dev2")), "c");
    EXPECT_EQ(tree.find("dev5"), nullptr);
}

TEST(Instances, DoNotOutliveTheirTemplateAsInstances) {
    NodeList tree;
    ASSERT_EQ(read_definition(tree, "<old0></old0>"), ReadResult::clean);
    ASSERT_EQ(read_profile(tree, "<old%></old%><old1></old1>"), ReadResult::clean);
    link_instances(tree);
    remove_stale_templates(tree);
    EXPECT_EQ(outline(tree), "old0 ");
    EXPECT_EQ(tree.find("old0")->template_link, nullptr);
}

TEST(Profiles, HoldWhatDiffersFromTheDefinition) {
    NodeList tree;
    ASSERT_EQ(read_definition(tree, "<a><d%></d%><x>value=<1></x><y>value=<1></y><z>runtime=<0></z></a><b><c></c></b>"),
              ReadResult::clean);
    ASSERT_EQ(read_profile(tree, "<a>x=<> y=<1> z=<2> <d0></d0> <d1>n=<1></d1> d1=<own></a>"), ReadResult::clean);
    link_instances(tree);
    EXPECT_EQ(write_profile(tree, Layer::local),
              "<a>\n\t<d1>\n\t\tn=<1>\n\t</d1>\n\td1=<own>\n\t<d0>\n\t</d0>\n\tx=<>\n\t<d%>\n\t</d%>\n</a>\n");
}

}  // namespace
}  // namespace vemo::cfgstore
