#include "cfgstore/vlist/instances.h"

#include <climits>

#include "base/text.h"

namespace vemo {
namespace {

void number_instances(vlist_list& list, int inherited) {
    for (vlist_node& node : list) {
        node.instance_number = inherited;
        if (const vlist_node* template_class = vlist_template_of(list, node.name)) {
            const size_t prefix_length = cfgstore::template_prefix(template_class->name).size();
            node.instance_number = parse_number<int>(node.name.substr(prefix_length)).value_or(INT_MAX);
        }
        number_instances(node.children, node.instance_number);
    }
}

void fill_from(const vlist_node& model, vlist_node& node, bool deletable) {
    if (model.value && !node.value) {
        node.value = model.value;
        node.value_from_template = true;
    }
    node.is_parameter = model.is_parameter;
    node.runtime = model.runtime;
    node.machinespecific = model.machinespecific;
    node.system_setting = model.system_setting;
    for (const char* name : {"defaultvalue", "runtime", "type", "range", "deletable"}) {
        const std::string* value = vlist_find_attribute(model, name);
        if (value && !vlist_find_attribute(node, name)) vlist_set_attribute(node, name, *value);
    }
    for (const vlist_node& child : model.children)
        fill_from(child, node.children.add(child.name, deletable), deletable);
}

}  // namespace

vlist_node* vlist_template_of(const vlist_list& siblings, std::string_view name) {
    const auto& templates = siblings.templates();
    const auto found = std::find_if(templates.rbegin(), templates.rend(), [name](const vlist_node* candidate) {
        return cfgstore::is_instance_name(name, candidate->name);
    });
    return found == templates.rend() ? nullptr : *found;
}

std::string vlist_instance_name(std::string_view template_name, size_t number) {
    return std::string(cfgstore::template_prefix(template_name)) + std::to_string(number);
}

cfgstore::ClassPath vlist_template_path(const vlist_list& tree, cfgstore::ClassPathView path) {
    cfgstore::ClassPath result;
    const vlist_list* siblings = &tree;
    for (const std::string& component : path) {
        const vlist_node* node = vlist_template_of(*siblings, component);
        if (!node) node = siblings->find(component);
        result.push_back(node ? node->name : component);
        if (!node) break;
        siblings = &node->children;
    }
    return result;
}

std::vector<vlist_node*> vlist_instances(vlist_list& siblings, const vlist_node& template_class) {
    std::vector<vlist_node*> instances;
    for (vlist_node& node : siblings) {
        if (cfgstore::is_instance_name(node.name, template_class.name)) instances.push_back(&node);
    }
    return instances;
}

size_t vlist_count_instances(vlist_list& siblings, const vlist_node& template_class) {
    return vlist_instances(siblings, template_class).size();
}

vlist_node* vlist_find_instance_by_uuid(vlist_list& siblings, const vlist_node& template_class, std::string_view uuid,
                                        cfg::Layer layer) {
    for (vlist_node* instance : vlist_instances(siblings, template_class)) {
        const vlist_node* child = instance->children.find("uuid");
        if (child && child->text(layer) == uuid) return instance;
    }
    return nullptr;
}

vlist_node* vlist_find_instance_by_uuid(vlist_list& tree, std::string_view template_path, std::string_view uuid,
                                        cfg::Layer layer) {
    const vlist_node* template_class = vlist_find(tree, template_path);
    if (!template_class) return nullptr;
    return vlist_find_instance_by_uuid(*vlist_list_of(tree, *template_class), *template_class, uuid, layer);
}

void vlist_number_instances(vlist_list& tree) { number_instances(tree, -1); }

void vlist_spread_deletable(vlist_list& tree) {
    for (vlist_node& node : tree) {
        if (node.instance_number < 0) {
            vlist_spread_deletable(node.children);
        } else {
            vlist_walk(node.children, [&node](vlist_node& below, vlist_list&) { below.deletable = node.deletable; });
        }
    }
}

void vlist_spread_system_setting(vlist_list& tree) {
    vlist_walk(tree, [](vlist_node& node, vlist_list&) {
        if (!node.system_setting) return;
        for (vlist_node& child : node.children) child.system_setting = true;
    });
}

void vlist_fill_instances(vlist_list& tree) {
    for (vlist_node& node : tree) vlist_fill_instances(node.children);
    for (const vlist_node* template_class : tree.templates()) {
        for (vlist_node* instance : vlist_instances(tree, *template_class)) {
            fill_from(*template_class, *instance, instance->deletable);
        }
    }
}

}  // namespace vemo
