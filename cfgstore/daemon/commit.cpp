#include "cfgstore/daemon/commit.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "cfgstore/tree/classpath.h"
#include "cfgstore/tree/profile_writer.h"

namespace vemo::cfgstore {
namespace {

const std::string* saved_value_after_commit(const setup_node& node) {
    const std::string* group = value_after_commit(node, Layer::group);
    return group ? group : value_after_commit(node, Layer::local);
}

bool saved_value_changes(const setup_node& node) {
    return node.change.changed[Layer::local] || node.change.changed[Layer::group];
}

void write_system_password_files(const NodeList& tree, StoreHost& host) {
    constexpr std::size_t kPasswordLength = 13;
    const setup_node* flag_node = resolve_classpath(tree, "userinterface.user0.password_enabled");
    const setup_node* password_node = resolve_classpath(tree, "userinterface.user0.password");
    const std::string* password = password_node ? saved_value_after_commit(*password_node) : nullptr;
    if (!flag_node || !password) return host.remove_system_password();
    if (!saved_value_changes(*flag_node) && !saved_value_changes(*password_node)) return;

    const std::string* flag = saved_value_after_commit(*flag_node);
    if (!flag || !equals_nocase(*flag, "true")) return host.remove_system_password();
    if (password->size() != kPasswordLength) {
        std::fputs("Warning invalid password -> removing system protection\n", stderr);
        return host.remove_system_password();
    }
    host.save_system_password(*password);
}

void write_keymap_file(const NodeList& tree, StoreHost& host) {
    const setup_node* node = resolve_classpath(tree, "userinterface.keyboard.layout");
    if (node && node->pending[Layer::local]) host.save_keymap(*node->pending[Layer::local]);
}

// Whether the node's local value says no more than its counterpart in the template does.
bool repeats_default(const setup_node& node, const setup_node* pattern) {
    const std::string* value = node.pending[Layer::local].get();
    if (!value && node.runtime) value = node.committed[Layer::local].get();
    if (!value || !node.added) return false;

    const std::string* preset = default_value(node);
    if (!preset && pattern) preset = default_value(*pattern);
    // A template whose own value was changed would show through in place of the default.
    return preset && *preset == *value && !(pattern && configured_value(*pattern, Layer::local));
}

void drop_default_value(setup_node& node, const setup_node* pattern) {
    for (setup_node& child : node.children)
        drop_default_value(child, pattern ? pattern->children.find(child.name) : nullptr);
    if (!repeats_default(node, pattern)) return;

    const bool has_other_layer = std::ranges::any_of(
        kLayers, [&node](Layer layer) { return layer != Layer::local && value_after_commit(node, layer); });
    if (has_other_layer || node.template_link || !node.children.empty()) {
        node.pending.set(Layer::local, nullptr);
        node.committed[Layer::local] = nullptr;
    } else {
        node.change.removed = true;
    }
}

void drop_default_values(NodeList& tree) {
    for_each_template(tree, [](NodeList& siblings, const setup_node& template_class) {
        for (setup_node& node : siblings) {
            if (node.template_link == &template_class) drop_default_value(node, &template_class);
        }
    });
}

// A parameter bears the layer of the request that created it, whichever layers it has had values in since.
bool was_saved(const setup_node& node) {
    if (is_saved(node.instance_layer)) return true;
    return !node.template_link && (has_layer_content(node, Layer::local) || has_layer_content(node, Layer::group));
}

struct Outcome {
    std::string action_lines;
    bool saved_layer_changed = false;

    void record(const std::string* action, bool saved) {
        if (action) action_lines.append(*action).append("\r\n");
        saved_layer_changed |= saved;
    }
};

void apply_own_changes(setup_node& node, const std::string* action, Outcome& outcome) {
    if (node.change.created) outcome.record(action, is_saved(node.instance_layer));
    for (const Layer layer : kLayers) {
        if (node.change.cleared[layer] && node.committed[layer]) {
            node.committed[layer] = nullptr;
            outcome.record(action, is_saved(layer));
        }
        if (node.change.changed[layer]) {
            node.committed[layer] = node.pending.take(layer);
            outcome.record(action, is_saved(layer));
        }
    }
    node.pending = {};
    node.change = {};
}

void apply_pending_changes(NodeList& list, const std::string* inherited_action, Outcome& outcome) {
    bool any_removed = false;
    for (setup_node& node : list) {
        const std::string* action = node.node_action.get();
        if (!action && node.template_link) action = node.template_link->node_action.get();
        if (!action) action = inherited_action;

        if (node.change.removed) {
            outcome.record(action, was_saved(node));
            any_removed = true;
        } else {
            apply_pending_changes(node.children, action, outcome);
            apply_own_changes(node, action, outcome);
        }
    }
    if (any_removed) list.delete_removed_nodes();
}

}  // namespace

std::optional<Layer> commit(NodeList& tree, const store_session& session) {
    Store& store = session.store;
    write_system_password_files(tree, store.host());
    write_keymap_file(tree, store.host());
    const bool saved_layer_changed = write_action_file(tree, session.transaction_id, store.host());
    renumber_instances(tree, TemplateScope::with_added_instances, store.counted_instances());

    // A client that tries again after a profile's NAK changes nothing, but must not be told that all is saved.
    const bool retried = session.sets_saved_layer && store.profiles_outdated();
    return saved_layer_changed || retried ? store.write_profiles(tree) : std::nullopt;
}

void drop_pending_values(NodeList& tree) {
    for (setup_node& node : tree) {
        drop_pending_values(node.children);
        node.pending = {};
        // What the transaction made goes again, so that its end leaves the tree as the readers saw it.
        node.change = {.removed = node.change.created || node.change.made};
    }
    tree.delete_removed_nodes();
}

bool write_action_file(NodeList& tree, const std::string& name, StoreHost& host) {
    drop_default_values(tree);
    Outcome outcome;
    apply_pending_changes(tree, nullptr, outcome);
    if (!outcome.action_lines.empty()) host.record_actions(name, outcome.action_lines);
    return outcome.saved_layer_changed;
}

}  // namespace vemo::cfgstore
