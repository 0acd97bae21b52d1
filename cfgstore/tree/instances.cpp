#include "cfgstore/tree/instances.h"

#include <algorithm>
#include <tuple>

#include "base/text.h"
#include "cfgstore/tree/classpath.h"

namespace vemo::cfgstore {
namespace {

constexpr std::string_view kUuid = "uuid";

bool is_instance_of(const setup_node& node, const setup_node& template_class, InstanceScope scope) {
    if (node.template_link != &template_class) return false;
    switch (scope) {
        case InstanceScope::all:
            return true;
        case InstanceScope::committed:
            return !node.change.created;
        case InstanceScope::from_definition:
            return !node.added;
    }
    return false;
}

std::vector<setup_node*> instances_by_number(NodeList& siblings, const setup_node& template_class,
                                             InstanceScope scope) {
    std::vector<setup_node*> instances;
    for (setup_node& node : siblings) {
        if (is_instance_of(node, template_class, scope)) instances.push_back(&node);
    }
    // Compared as digits: a number from a profile may have leading zeros or fit no integer.
    std::ranges::sort(instances, {}, [](const setup_node* instance) {
        const std::string_view number = instance_number(*instance);
        const std::string_view digits = number.substr(std::min(number.find_first_not_of('0'), number.size()));
        return std::tuple(digits.size(), digits, number.size());
    });
    return instances;
}

bool has_added_instance(const NodeList& siblings, const setup_node& template_class) {
    return std::any_of(siblings.begin(), siblings.end(),
                       [&](const setup_node& node) { return node.template_link == &template_class && node.added; });
}

}  // namespace

std::string make_instance_uuid(std::string_view guid) { return to_hex(guid.substr(0, 16)); }

setup_node& add_uuid(setup_node& instance, std::string_view guid) {
    setup_node& uuid = instance.children.add_first(std::string(kUuid));
    uuid.added = true;
    uuid.instance_layer = instance.instance_layer;
    uuid.committed[instance.instance_layer] = make_text(make_instance_uuid(guid));
    return uuid;
}

std::string_view instance_number(const setup_node& instance) {
    return std::string_view(instance.name).substr(template_prefix(instance.template_link->name).size());
}

std::size_t count_instances(const NodeList& siblings, const setup_node& template_class, InstanceScope scope) {
    return static_cast<std::size_t>(std::count_if(siblings.begin(), siblings.end(), [&](const setup_node& node) {
        return is_instance_of(node, template_class, scope);
    }));
}

const setup_node* find_instance_by_uuid(const NodeList& siblings, const setup_node& template_class,
                                        std::string_view uuid, View view) {
    const auto matches = [uuid](const Text& value) { return value && *value == uuid; };
    for (const setup_node& node : siblings) {
        if (node.template_link != &template_class || !shows(view, node)) continue;
        const setup_node* child = node.children.find(kUuid);
        if (child && std::ranges::any_of(child->committed.items, matches)) return &node;
    }
    return nullptr;
}

void materialize_instance_path(NodeList& tree, ClassPathView exact, ClassPathView template_path, Layer layer) {
    const std::size_t length = std::min(exact.size(), template_path.size());
    std::size_t depth = 0;
    while (depth < length && exact[depth] == template_path[depth]) ++depth;
    if (depth == length) return;

    const setup_node* instance = resolve_classpath(tree, exact.first(++depth));
    if (!instance) return;

    while (++depth <= length) {
        const setup_node* pattern = resolve_classpath(tree, template_path.first(depth));
        if (!pattern) return;
        ClassPath path(exact.begin(), exact.begin() + static_cast<std::ptrdiff_t>(depth));
        const auto [node, created] = add_class(tree, path, true);
        if (!created) continue;
        node->change.made = true;
        node->runtime = pattern->runtime;
        node->bkonly = pattern->bkonly;
        node->instance_layer = instance->added ? layer : Layer::local;
    }
}

void link_instances(NodeList& tree) {
    for (setup_node& node : tree) {
        if (!node.template_link) node.template_link = tree.template_of(node.name);
        link_instances(node.children);
    }
}

void renumber_instances(NodeList& tree, TemplateScope templates, InstanceScope instances) {
    for_each_template(tree, [=](NodeList& siblings, const setup_node& template_class) {
        if (templates == TemplateScope::with_added_instances && !has_added_instance(siblings, template_class)) return;
        const std::vector<setup_node*> ordered = instances_by_number(siblings, template_class, instances);
        for (setup_node* instance : ordered) instance->runtime = template_class.runtime;
        siblings.rename_in_order(ordered, template_prefix(template_class.name));
    });
}

std::size_t add_missing_uuids(NodeList& tree, const GuidMaker& new_guid) {
    std::size_t count = 0;
    for_each_node(tree, [&](setup_node& node) {
        if (!node.template_link || !node.added || node.children.find(kUuid)) return;
        add_uuid(node, new_guid());
        ++count;
    });
    return count;
}

void remove_stale_templates(NodeList& tree) {
    for (setup_node& node : tree) {
        const bool stale = is_template_name(node.name) || (node.template_link && node.template_link->added);
        node.change.removed = node.added && stale;
        remove_stale_templates(node.children);
    }
    tree.delete_removed_nodes();
}

void set_instance_layers(NodeList& tree) {
    for_each_node(tree, [](setup_node& node) {
        const setup_node* uuid = node.children.find(kUuid);
        if (!uuid) return;
        node.instance_layer = Layer::local;
        for (const Layer layer : {Layer::user, Layer::usergroup, Layer::group}) {
            if (uuid->committed[layer]) node.instance_layer = layer;
        }
    });
}

void mark_all_nodes(NodeList& tree) {
    for_each_node(tree, [](setup_node& node) { node.change.removed = true; });
}

}  // namespace vemo::cfgstore
