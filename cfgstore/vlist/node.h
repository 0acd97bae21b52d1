// The trees that the agent and its command-line client exchange. Texts stay in their wire form. Needs no Windows.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cfgstore/client/values.h"
#include "cfgstore/tree/names.h"

namespace vemo {

using vlist_text = std::optional<std::string>;

inline constexpr std::array kAllLayers = {cfg::Layer::local, cfg::Layer::group, cfg::Layer::user,
                                          cfg::Layer::usergroup};

struct vlist_attribute {
    std::string name;
    std::string value;
};

// The entries of a class in the order they came, each found by its name, whose case does not matter, in constant
// time.
class vlist_attributes {
public:
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    [[nodiscard]] auto begin() const { return items_.begin(); }
    [[nodiscard]] auto end() const { return items_.end(); }
    [[nodiscard]] bool empty() const { return items_.empty(); }
    [[nodiscard]] size_t size() const { return items_.size(); }

    [[nodiscard]] const std::string* find(std::string_view name) const;
    // Replaces the value of the entry of this name, or appends the entry. True when it is new.
    bool set(std::string_view name, std::string_view value);

private:
    std::vector<vlist_attribute> items_;
    std::unordered_map<std::string, size_t> by_name_;  // lower-case name to place
};

struct vlist_node;

// A tree, or the children of a class: the newest node first, found by its lower-case name in constant time.
// Constness covers the list, not the nodes that a lookup finds in it.
class vlist_list {
public:
    vlist_list() = default;
    vlist_list(vlist_list&&) = default;
    vlist_list& operator=(vlist_list&&) = default;

    auto begin() { return nodes_.begin(); }
    auto end() { return nodes_.end(); }
    [[nodiscard]] auto begin() const { return nodes_.begin(); }
    [[nodiscard]] auto end() const { return nodes_.end(); }
    [[nodiscard]] bool empty() const { return nodes_.empty(); }

    [[nodiscard]] vlist_node* find(const std::string& name) const;
    // The template classes, oldest first.
    [[nodiscard]] const std::vector<vlist_node*>& templates() const { return templates_; }

    // The node of this name, created when it is missing.
    vlist_node& add(const std::string& name, bool deletable = true);
    // From now on find() gives this instance for the name, also while a sibling still bears it.
    void rename(vlist_node& instance, std::string name);
    void remove(const vlist_node& node);

private:
    void forget_name(const vlist_node& node);

    std::list<vlist_node> nodes_;
    std::unordered_map<std::string, vlist_node*> by_name_;
    std::vector<vlist_node*> templates_;
};

struct vlist_node {
    std::string name;  // lower-case; changed by the list only
    vlist_text value, groupvalue, usergroupvalue, uservalue;
    bool value_from_template = false;  // see vlist_fill_instances
    bool is_parameter = false;
    std::uint16_t marks = 0;  // the settings exchange notes its changes here
    bool machinespecific = false;
    bool system_setting = false;
    bool runtime = true;
    bool deletable = true;
    cfg::Layer node_type = cfg::Layer::local;
    int instance_number = -1;
    vlist_attributes attributes;  // renaming one through the iterators would hide it from find()
    vlist_list children;

    vlist_text& text(cfg::Layer layer);
    [[nodiscard]] const vlist_text& text(cfg::Layer layer) const;
};

// The node at a path, whose case does not matter in the dotted form; null when there is none.
[[nodiscard]] vlist_node* vlist_resolve(const vlist_list& tree, cfgstore::ClassPathView path);
[[nodiscard]] vlist_node* vlist_find(const vlist_list& tree, std::string_view dotted);
// The local value of the node at a path.
[[nodiscard]] vlist_text vlist_get_text(const vlist_list& tree, std::string_view dotted);

// Creates the last node of the path unless it exists. Null when its parent does not.
vlist_node* vlist_add_class(vlist_list& tree, cfgstore::ClassPathView path, bool deletable = true);
// Creates every missing node of a path that the program itself has made, so one that is not empty.
vlist_node& vlist_add_path(vlist_list& tree, std::string_view dotted, bool deletable = true);
// Gives the node at such a path a local value, which must be in its wire form.
void vlist_set_text(vlist_list& tree, std::string_view dotted, std::string text);

// The sibling list that holds the node, or null when the node is not in this tree.
[[nodiscard]] vlist_list* vlist_list_of(vlist_list& tree, const vlist_node& node);
// Frees the node with its subtree.
void vlist_delete(vlist_list& tree, const vlist_node& node);

[[nodiscard]] const std::string* vlist_find_attribute(const vlist_node& node, std::string_view name);
// Replaces the attribute's value, or appends the attribute. True when it is new.
bool vlist_set_attribute(vlist_node& node, std::string_view name, std::string_view value);

[[nodiscard]] inline bool vlist_is_true(std::string_view text) { return cfg::is_true_word(text); }
[[nodiscard]] inline std::string vlist_escape(std::string_view plain) { return cfg::escape_value(plain); }
[[nodiscard]] inline std::string vlist_unescape(std::string_view wire) { return cfg::unescape_value(wire); }

// Calls `visit` with every node at every depth and the list that holds it, parents first.
template <class Visit> void vlist_walk(vlist_list& list, const Visit& visit) {
    for (vlist_node& node : list) {
        visit(node, list);
        vlist_walk(node.children, visit);
    }
}

}  // namespace vemo
