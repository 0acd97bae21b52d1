// The nodes of the setting tree. Nothing here takes a lock.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::cfgstore {

enum class Layer : std::uint8_t { local, group, user, usergroup };

// From the weakest to the strongest.
constexpr std::array kLayers = {Layer::local, Layer::group, Layer::usergroup, Layer::user};

// The user layers live in memory only.
constexpr bool is_saved(Layer layer) { return layer == Layer::local || layer == Layer::group; }

template <typename T> struct PerLayer {
    std::array<T, kLayers.size()> items{};

    constexpr T& operator[](Layer layer) { return items[static_cast<std::size_t>(layer)]; }
    constexpr const T& operator[](Layer layer) const { return items[static_cast<std::size_t>(layer)]; }
};

constexpr PerLayer<std::string_view> kValueNames = {{"value", "groupvalue", "uservalue", "usergroupvalue"}};

// A text or null. Most of a node's nine texts are null, so they cost a pointer each.
using Text = std::unique_ptr<const std::string>;

[[nodiscard]] inline Text make_text(std::string_view text) { return std::make_unique<const std::string>(text); }

// An attribute name, kept once for the whole process: a tree repeats a few names on thousands of nodes.
[[nodiscard]] std::string_view attribute_name(std::string_view name);

struct setup_attribute {
    std::string_view name;  // from attribute_name
    std::string value;
};

// What the open transaction has done to a node; all false outside a transaction.
struct ChangeFlags {
    bool created = false;  // an instance
    bool made = false;     // a node that a set made below an instance
    bool removed = false;
    PerLayer<bool> changed;  // the pending value, even a null one, replaces the committed one
    PerLayer<bool> cleared;  // a clean-up empties the layer
};

// The values that a transaction stages on a node. Few nodes ever have one, so the room for them is made on the first.
class PendingValues {
public:
    [[nodiscard]] const Text& operator[](Layer layer) const;
    void set(Layer layer, Text value);
    // Hands the staged value over, which leaves null behind.
    [[nodiscard]] Text take(Layer layer);

private:
    std::unique_ptr<PerLayer<Text>> values_;
};

struct setup_node;

// The children of a class, or the top level of a tree: the newest node first, found by name in constant time.
class NodeList {
public:
    using iterator = std::list<setup_node>::iterator;
    using const_iterator = std::list<setup_node>::const_iterator;

    iterator begin() { return nodes_.begin(); }
    iterator end() { return nodes_.end(); }
    [[nodiscard]] const_iterator begin() const { return nodes_.begin(); }
    [[nodiscard]] const_iterator end() const { return nodes_.end(); }
    [[nodiscard]] bool empty() const { return nodes_.empty(); }

    // Constness covers the list, not the nodes that a lookup finds in it.
    [[nodiscard]] setup_node* find(std::string_view name) const;
    // The first template class of which the name is an instance name.
    [[nodiscard]] setup_node* template_of(std::string_view name) const;
    [[nodiscard]] std::vector<setup_node*> templates() const;
    // The prefix followed by the lowest number from `first` on that no node bears.
    [[nodiscard]] std::string free_name(std::string_view prefix, std::size_t first) const;

    // The name must be new to the list.
    setup_node& add_first(std::string name);
    // Renames instances of this list to the prefix followed by 0, 1, 2 and so on.
    void rename_in_order(const std::vector<setup_node*>& instances, std::string_view prefix);
    // Frees the node with its subtree. A node of another list only loses its `removed` flag.
    void delete_node(setup_node& node);
    // Frees the nodes of this list that carry the `removed` flag.
    void delete_removed_nodes();

private:
    // The nodes by name, in a table of open addressing: a node costs a slot or two of a pointer's size, where a map
    // would make a block of its own.
    class NameIndex {
    public:
        [[nodiscard]] setup_node* find(std::string_view name) const;
        // The name of the node must be new to the index.
        void insert(iterator node);
        // Takes out the node of that name, which must be in the index.
        iterator erase(std::string_view name);

    private:
        [[nodiscard]] std::size_t home_of(std::string_view name) const;
        // The slot that holds the name, or the empty slot where it would go.
        [[nodiscard]] std::size_t slot_of(std::string_view name) const;
        void grow();

        std::vector<iterator> slots_;
        std::vector<bool> used_;
        std::size_t count_ = 0;
    };

    struct Index {
        NameIndex by_name;
        std::vector<setup_node*> templates;
    };

    std::list<setup_node> nodes_;
    std::unique_ptr<Index> index_;  // null for parameters
};

struct setup_node {
    NodeList children;
    setup_node* template_link = nullptr;  // of an instance; always a sibling
    std::string name;                     // changed by the list only
    PerLayer<Text> committed;
    PendingValues pending;
    Text node_action;
    bool added = false;  // not from the definition, and therefore deletable
    bool runtime = true;
    bool bkonly = false;
    ChangeFlags change;
    Layer instance_layer = Layer::local;
    std::vector<setup_attribute> attributes;  // holds no spare room
};

// What a connection sees of the tree: the writer's the nodes that its open transaction made as well, a reader's only
// what the last commit left.
enum class View : std::uint8_t { working, committed };

[[nodiscard]] inline bool shows(View view, const setup_node& node) {
    return view == View::working || !(node.change.created || node.change.made);
}
[[nodiscard]] bool has_shown_children(const setup_node& node, View view);

// The attribute's value, or null.
[[nodiscard]] const std::string* find_attribute(const setup_node& node, std::string_view name);
void set_attribute(setup_node& node, std::string_view name, std::string_view value);
[[nodiscard]] const std::string* default_value(const setup_node& node);

// The committed value of the strongest layer that has one, or null.
[[nodiscard]] const std::string* effective_value(const setup_node& node);
// The committed value of the layer; null also for a local value that is just the default.
[[nodiscard]] const std::string* configured_value(const setup_node& node, Layer layer);
// The value that the layer will have once the open transaction is committed.
[[nodiscard]] const std::string* value_after_commit(const setup_node& node, Layer layer);

// Calls `visit` for every node at every depth, parents first.
template <typename Visit> void for_each_node(NodeList& list, const Visit& visit) {
    for (setup_node& node : list) {
        visit(node);
        for_each_node(node.children, visit);
    }
}

// Calls `visit` with every template class at every depth and the list that holds it.
template <typename Visit> void for_each_template(NodeList& list, const Visit& visit) {
    for (setup_node* template_class : list.templates()) visit(list, *template_class);
    for (setup_node& node : list) {
        if (!node.children.empty()) for_each_template(node.children, visit);
    }
}

}  // namespace vemo::cfgstore
