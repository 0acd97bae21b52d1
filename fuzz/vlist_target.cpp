#include "cfgstore/vlist/instances.h"
#include "cfgstore/vlist/text.h"
#include "fuzz/targets.h"

namespace vemo::fuzz {

void vlist(std::string_view input) {
    for (const int flags : {0, VLIST_COUNT_KEEPALIVES | VLIST_FIRST_CLASS, int{VLIST_ENTRIES_AS_NODES}}) {
        cfgstore::TextSource source(input);
        vlist_list tree;
        if (vlist_parse(source, flags, tree) != 0) continue;

        vlist_number_instances(tree);
        vlist_spread_deletable(tree);
        vlist_spread_system_setting(tree);
        vlist_walk(tree, [](vlist_node& node, vlist_list& siblings) { require(siblings.find(node.name) == &node); });
        require(vlist_to_text(tree).empty() == tree.empty());
    }
}

}  // namespace vemo::fuzz
