#include "cfgstore/daemon/tests/memory_store.h"
#include "cfgstore/tree/preparser.h"
#include "cfgstore/tree/profile_writer.h"
#include "fuzz/targets.h"

namespace vemo::fuzz {
namespace {

using namespace cfgstore;

constexpr char kDefinition[] = R"(
<a> node_action=<act>
    <p> value=<1> type=<int> displayname[en_us]=<P> displayname[de_de]=<D> </p>
    <r> value=<1> runtime=<no> </r>
    <d%> node_action=<dev>
        <p> value=<###LOC_DEFAULT###> </p> <p_localized> displayname[en_us]=<L> </p_localized>
        <n%> <p> value=<> </p> </n%>
    </d%>
    <d0> <n%> <p> value=<> </p> </n%> </d0>
    <d1%> value=<1> </d1%>
</a>
<userinterface>
    <language> value=<en_US> </language> <keyboard> <layout> value=<us> </layout> </keyboard>
    <user0> <password> value=<> </password> <password_enabled> value=<true> </password_enabled> </user0>
</userinterface>)";

void require_readable_profiles(const NodeList& tree) {
    for (const Layer layer : {Layer::local, Layer::group}) {
        const std::string profile = write_profile(tree, layer);
        TextSource source(profile);
        NodeList read_back;
        require(parse_profile(source, read_back, layer) == ReadResult::clean);
    }
}

void require_indexed(NodeList& list) {
    for (setup_node& node : list) {
        require(list.find(node.name) == &node);
        require(!node.template_link || is_instance_name(node.name, node.template_link->name));
        require_indexed(node.children);
    }
}

void repair(NodeList& tree, StoreHost& host) {
    set_instance_layers(tree);
    link_instances(tree);
    renumber_instances(tree, TemplateScope::all, InstanceScope::all);
    remove_stale_templates(tree);
    add_missing_uuids(tree, [&host] { return host.new_guid(); });
    require_indexed(tree);
}

}  // namespace

void readers(std::string_view input) {
    MemoryHost host;
    TextSource unchecked(input);
    (void)preparse_definition(unchecked);
    for (const Strictness strictness : {Strictness::go_on_after_errors, Strictness::stop_at_first_error}) {
        TextSource source(input);
        NodeList tree;
        (void)read_tree_text(source, tree, strictness);
        repair(tree, host);
    }

    Store store(host, false);
    define(store, kDefinition);
    const auto [lock, tree] = store.lock();
    for (const Layer layer : {Layer::local, Layer::group}) {
        TextSource source(input);
        (void)parse_profile(source, tree, layer);
    }
    repair(tree, host);
    require_readable_profiles(tree);
}

void requests(std::string_view input) {
    MemoryHost host;
    Store store(host, false);
    define(store, kDefinition);
    converse(store, input);

    const std::string before = converse(store, "vlist\n");
    converse(store, input, Access::read);
    require(converse(store, "vlist\n") == before);

    const auto [lock, tree] = store.lock();
    require_indexed(tree);
    require_readable_profiles(tree);
    for_each_node(tree, [](const setup_node& node) {
        require(!node.change.created && !node.change.removed);
        for (const Layer layer : kLayers) require(!node.pending[layer] && !node.change.changed[layer]);
    });
}

}  // namespace vemo::fuzz
