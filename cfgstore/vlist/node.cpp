#include "cfgstore/vlist/node.h"

#include <algorithm>
#include <stdexcept>

#include "base/text.h"
#include "cfgstore/tree/error_log.h"

namespace vemo {
namespace {

// In the order of cfg::Layer.
constexpr std::array kLayerFields = {&vlist_node::value, &vlist_node::groupvalue, &vlist_node::uservalue,
                                     &vlist_node::usergroupvalue};

}  // namespace

const std::string* vlist_attributes::find(std::string_view name) const {
    const auto found = by_name_.find(to_lower(name));
    return found == by_name_.end() ? nullptr : &items_[found->second].value;
}

bool vlist_attributes::set(std::string_view name, std::string_view value) {
    const auto [place, added] = by_name_.try_emplace(to_lower(name), items_.size());
    if (!added) {
        items_[place->second].value = value;
        return false;
    }
    items_.push_back({std::string(name), std::string(value)});
    return true;
}

vlist_node* vlist_list::find(const std::string& name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
}

vlist_node& vlist_list::add(const std::string& name, bool deletable) {
    if (vlist_node* existing = find(name)) return *existing;
    vlist_node& node = nodes_.emplace_front();
    node.name = name;
    node.deletable = deletable;
    by_name_[name] = &node;
    if (cfgstore::is_template_name(name)) templates_.push_back(&node);
    return node;
}

void vlist_list::rename(vlist_node& instance, std::string name) {
    forget_name(instance);
    instance.name = std::move(name);
    by_name_[instance.name] = &instance;
}

void vlist_list::remove(const vlist_node& node) {
    forget_name(node);
    std::erase(templates_, &node);
    nodes_.remove_if([&node](const vlist_node& other) { return &other == &node; });
}

void vlist_list::forget_name(const vlist_node& node) {
    if (find(node.name) == &node) by_name_.erase(node.name);
}

vlist_text& vlist_node::text(cfg::Layer layer) { return this->*kLayerFields[static_cast<size_t>(layer)]; }
const vlist_text& vlist_node::text(cfg::Layer layer) const { return this->*kLayerFields[static_cast<size_t>(layer)]; }

vlist_node* vlist_resolve(const vlist_list& tree, cfgstore::ClassPathView path) {
    vlist_node* node = nullptr;
    for (const std::string& component : path) {
        node = (node ? node->children : tree).find(component);
        if (!node) break;
    }
    return node;
}

vlist_node* vlist_find(const vlist_list& tree, std::string_view dotted) {
    const auto path = cfgstore::parse_classpath(dotted);
    return path ? vlist_resolve(tree, *path) : nullptr;
}

vlist_text vlist_get_text(const vlist_list& tree, std::string_view dotted) {
    const vlist_node* node = vlist_find(tree, dotted);
    return node ? node->value : std::nullopt;
}

vlist_node* vlist_add_class(vlist_list& tree, cfgstore::ClassPathView path, bool deletable) {
    if (path.empty()) {
        cfgstore::log_error("Error: Cannot add class without classpath. Something wents wrong here!!!\n");
        return nullptr;
    }
    if (path.size() == 1) return &tree.add(path.back(), deletable);
    vlist_node* parent = vlist_resolve(tree, path.first(path.size() - 1));
    return parent ? &parent->children.add(path.back(), deletable) : nullptr;
}

vlist_node& vlist_add_path(vlist_list& tree, std::string_view dotted, bool deletable) {
    vlist_node* node = nullptr;
    for (const std::string& component : cfgstore::parse_classpath(dotted).value_or(cfgstore::ClassPath())) {
        node = &(node ? node->children : tree).add(component, deletable);
    }
    if (!node) throw std::invalid_argument("not a class path");
    return *node;
}

void vlist_set_text(vlist_list& tree, std::string_view dotted, std::string text) {
    vlist_add_path(tree, dotted).value = std::move(text);
}

vlist_list* vlist_list_of(vlist_list& tree, const vlist_node& node) {
    for (vlist_node& candidate : tree) {
        if (&candidate == &node) return &tree;
        if (vlist_list* below = vlist_list_of(candidate.children, node)) return below;
    }
    return nullptr;
}

void vlist_delete(vlist_list& tree, const vlist_node& node) {
    if (vlist_list* siblings = vlist_list_of(tree, node)) siblings->remove(node);
}

const std::string* vlist_find_attribute(const vlist_node& node, std::string_view name) {
    return node.attributes.find(name);
}

bool vlist_set_attribute(vlist_node& node, std::string_view name, std::string_view value) {
    return node.attributes.set(name, value);
}

}  // namespace vemo
