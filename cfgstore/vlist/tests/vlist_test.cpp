#include "cfgstore/vlist/instances.h"
#include "cfgstore/vlist/tests/trees.h"

using namespace vemo;
using cfg::Layer;

namespace {

std::string repeated(const std::string& text, size_t count) {
    std::string result;
    while (count--) result += text;
    return result;
}

TEST(VlistText, RefusesWhatIsMalformedCutOffOrBeyondItsLimits) {
    const std::string longest_entry = std::string(255, 'n') + "=<" + std::string(8190, 'v');
    const struct {
        std::string text;
        int flags;
        int result;
    } cases[] = {
        {"# note\n<A>\r\n\t<b>.</B></a>", 0, 0},
        {"<a><b></a>", 0, -1},
        {"</a>", 0, -1},
        {"x=<1>", 0, -1},
        {"<a><b>value=<1></b>", VLIST_FIRST_CLASS, -1},
        {"<a>value=<1", 0, -1},
        {"<a>" + longest_entry + "></a>", 0, 0},
        {"<a>" + longest_entry + "v></a>", 0, -1},
        {repeated("<a>", 128) + repeated("</a>", 128), 0, 0},
        {repeated("<a>", 1'000'000), 0, -1},
        {std::string(12, ' ') + "<a></a>", VLIST_COUNT_KEEPALIVES, 0},
        {std::string(13, ' ') + "<a></a>", VLIST_COUNT_KEEPALIVES, -1},
        {std::string(13, ' ') + "<a></a>", 0, 0},
    };
    for (const auto& c : cases) {
        cfgstore::TextSource source(c.text);
        vlist_list tree;
        EXPECT_EQ(vlist_parse(source, c.flags, tree), c.result) << c.text.substr(0, 40);
    }
}

TEST(VlistText, LeavesTheSecondClassInTheStream) {
    cfgstore::TextSource source("<a></a><b>x=<1></b>");
    vlist_list tree;
    ASSERT_EQ(vlist_parse(source, VLIST_FIRST_CLASS, tree), 0);
    EXPECT_EQ(vlist_to_text(tree), "<a></a>");
    ASSERT_EQ(vlist_parse(source, VLIST_ENTRIES_AS_NODES, tree), 0);
    EXPECT_EQ(vlist_to_text(tree), "<b><x>value=<1></x></b><a></a>");
}

TEST(VlistText, WritesChildrenNewestFirstAndBeforeTheEntries) {
    const vlist_list tree =
        tree_of("<A>Type=<x>uservalue=<u>groupvalue=<g><b></b><c>value=<>nodetype=<user></c>type=<y></A>");
    EXPECT_EQ(vlist_to_text(tree),
              "<a><c>value=<>nodetype=<user>nodetype=<user></c><b></b>groupvalue=<g>uservalue=<u>type=<y></a>");
    EXPECT_EQ(vlist_get_text(tree, "A.C"), "");
    EXPECT_EQ(vlist_find(tree, "a.type"), nullptr);
}

TEST(VlistText, WritesFilesForPeople) {
    const vlist_list tree = tree_of("<a>groupvalue=<g>uservalue=<u>system_setting=<yes><b>value=<1></b></a>");
    std::FILE* file = std::fopen("tree.txt", "w+");
    ASSERT_TRUE(vlist_write_file(file, tree) && vlist_write_file(file, tree, 1, VlistDetail::values_only));
    std::rewind(file);
    std::string text(400, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    EXPECT_EQ(text,
              "<a>\n\t<b>\n\t\tvalue=<1>\n\t</b>\n\tuservalue=<u>\n\tgroupvalue=<g>\nsystem_setting=<true>\n"
              "\tsystem_setting=<yes>\n</a>\n"
              "\t<a>\n\t\t<b>\n\t\t\tvalue=<1>\n\t\t</b>\nsystem_setting=<true>\n\t</a>\n");
}

TEST(VlistInstances, AreNumberedFoundAndFilledFromTheirTemplate) {
    vlist_list tree = tree_of(
        "<n><dev%>system_setting=<true><ip>value=<none>defaultvalue=<none></ip><mask>value=<24></mask></dev%>"
        "<dev7>deletable=<false><uuid>groupvalue=<u></uuid><mask>value=<8></mask></dev7><devx></devx></n>");
    vlist_number_instances(tree);
    vlist_spread_deletable(tree);
    EXPECT_EQ(vlist_find(tree, "n.dev7.uuid")->instance_number, 7);
    EXPECT_EQ(vlist_find(tree, "n.devx")->instance_number, -1);
    EXPECT_FALSE(vlist_find(tree, "n.dev7.uuid")->deletable);
    EXPECT_EQ(vlist_find_instance_by_uuid(tree, "n.dev%", "u", Layer::group), vlist_find(tree, "n.dev7"));
    EXPECT_EQ(vlist_find_instance_by_uuid(tree, "n.dev%", "u", Layer::local), nullptr);
    EXPECT_EQ(cfgstore::join_classpath(vlist_template_path(tree, *cfgstore::parse_classpath("n.dev3.no.more"))),
              "n.dev%.no");

    vlist_fill_instances(tree);
    vlist_spread_system_setting(tree);
    EXPECT_EQ(vlist_get_text(tree, "n.dev7.mask"), "8");
    EXPECT_EQ(vlist_to_text(vlist_find(tree, "n.dev7")->children).substr(0, 40),
              "<ip>value=<none>defaultvalue=<none></ip>");
    EXPECT_TRUE(vlist_find(tree, "n.dev7.ip")->system_setting);
}

TEST(VlistNodes, FindTheirAttributesWhateverTheCaseAndKeepTheirOrder) {
    vlist_node node;
    const auto value_of = [&node](std::string_view name) {
        const std::string* value = vlist_find_attribute(node, name);
        return value ? *value : "(none)";
    };
    EXPECT_TRUE(vlist_set_attribute(node, "Range", "1"));
    EXPECT_TRUE(vlist_set_attribute(node, "type", "string"));
    EXPECT_FALSE(vlist_set_attribute(node, "RANGE", "2"));
    EXPECT_EQ(value_of("rAnGe"), "2");
    EXPECT_EQ(value_of("rang"), "(none)");
    std::string order;
    for (const auto& [name, value] : node.attributes) order += name + "=" + value + ";";
    EXPECT_EQ(order, "Range=2;type=string;");
}

TEST(VlistNodes, CanSwapTheirNamesAndBeAddedAndDeleted) {
    vlist_list tree = tree_of("<x0>value=<a></x0><x1>value=<b></x1><x%></x%>");
    vlist_node &first = *tree.find("x0"), &second = *tree.find("x1");
    tree.rename(first, "x1");
    tree.rename(second, "x0");
    EXPECT_EQ(vlist_get_text(tree, "x0"), "b");
    EXPECT_EQ(vlist_get_text(tree, "x1"), "a");

    EXPECT_EQ(vlist_add_class(tree, cfgstore::ClassPath{"y", "z"}), nullptr);
    vlist_delete(tree, *vlist_add_class(tree, cfgstore::ClassPath{"x0", "z"}));
    vlist_delete(tree, *tree.find("x%"));
    EXPECT_EQ(vlist_template_of(tree, "x0"), nullptr);
    EXPECT_EQ(vlist_to_text(tree), "<x0>value=<b></x0><x1>value=<a></x1>");
}

}  // namespace
