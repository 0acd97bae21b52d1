#include "cfgstore/tree/node.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "cfgstore/tree/names.h"

namespace vemo::cfgstore {

std::size_t NodeList::NameIndex::home_of(std::string_view name) const {
    return std::hash<std::string_view>()(name) & (slots_.size() - 1);
}

std::size_t NodeList::NameIndex::slot_of(std::string_view name) const {
    std::size_t slot = home_of(name);
    while (used_[slot] && slots_[slot]->name != name) slot = (slot + 1) & (slots_.size() - 1);
    return slot;
}

setup_node* NodeList::NameIndex::find(std::string_view name) const {
    if (count_ == 0) return nullptr;
    const std::size_t slot = slot_of(name);
    return used_[slot] ? &*slots_[slot] : nullptr;
}

void NodeList::NameIndex::grow() {
    std::vector<iterator> nodes;
    nodes.reserve(count_);
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (used_[slot]) nodes.push_back(slots_[slot]);
    }
    const std::size_t size = slots_.empty() ? 8 : slots_.size() * 2;
    slots_.assign(size, iterator());
    used_.assign(size, false);
    count_ = 0;
    for (const iterator node : nodes) insert(node);
}

void NodeList::NameIndex::insert(iterator node) {
    // At most three quarters full, so that a search meets an empty slot soon.
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t slot = slot_of(node->name);
    slots_[slot] = node;
    used_[slot] = true;
    ++count_;
}

NodeList::iterator NodeList::NameIndex::erase(std::string_view name) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t gap = slot_of(name);
    const iterator node = slots_[gap];
    used_[gap] = false;
    --count_;
    // Moves back every later node of the run that could not be found across the gap any more.
    for (std::size_t slot = (gap + 1) & mask; used_[slot]; slot = (slot + 1) & mask) {
        const std::size_t home = home_of(slots_[slot]->name);
        if (((slot - home) & mask) < ((slot - gap) & mask)) continue;
        slots_[gap] = slots_[slot];
        used_[gap] = true;
        used_[slot] = false;
        gap = slot;
    }
    return node;
}

setup_node* NodeList::find(std::string_view name) const { return index_ ? index_->by_name.find(name) : nullptr; }

setup_node* NodeList::template_of(std::string_view name) const {
    if (!index_) return nullptr;
    for (setup_node* template_class : index_->templates) {
        if (is_instance_name(name, template_class->name)) return template_class;
    }
    return nullptr;
}

std::vector<setup_node*> NodeList::templates() const { return index_ ? index_->templates : std::vector<setup_node*>(); }

std::string NodeList::free_name(std::string_view prefix, std::size_t first) const {
    for (std::size_t number = first;; ++number) {
        std::string name = std::string(prefix) + std::to_string(number);
        if (!find(name)) return name;
    }
}

setup_node& NodeList::add_first(std::string name) {
    if (!index_) index_ = std::make_unique<Index>();
    setup_node& node = nodes_.emplace_front();
    node.name = std::move(name);
    index_->by_name.insert(nodes_.begin());
    if (is_template_name(node.name)) index_->templates.insert(index_->templates.begin(), &node);
    return node;
}

void NodeList::rename_in_order(const std::vector<setup_node*>& instances, std::string_view prefix) {
    // All old names are given up first: one instance may take over the name of another.
    std::vector<iterator> entries;
    entries.reserve(instances.size());
    for (const setup_node* instance : instances) entries.push_back(index_->by_name.erase(instance->name));

    for (std::size_t number = 0; number < entries.size(); ++number) {
        entries[number]->name = free_name(prefix, number);
        index_->by_name.insert(entries[number]);
    }
}

void NodeList::delete_node(setup_node& node) {
    if (find(node.name) != &node) {
        node.change.removed = false;
        return;
    }
    if (std::erase(index_->templates, &node) > 0) {
        for (setup_node& sibling : nodes_) {
            if (sibling.template_link == &node) sibling.template_link = nullptr;
        }
    }
    nodes_.erase(index_->by_name.erase(node.name));
}

void NodeList::delete_removed_nodes() {
    for (auto next = begin(); next != end();) {
        setup_node& node = *next++;
        if (node.change.removed) delete_node(node);
    }
}

const Text& PendingValues::operator[](Layer layer) const {
    static const Text none;
    return values_ ? (*values_)[layer] : none;
}

void PendingValues::set(Layer layer, Text value) {
    if (!values_ && !value) return;
    if (!values_) values_ = std::make_unique<PerLayer<Text>>();
    (*values_)[layer] = std::move(value);
}

Text PendingValues::take(Layer layer) { return values_ ? std::move((*values_)[layer]) : nullptr; }

const std::string* find_attribute(const setup_node& node, std::string_view name) {
    const auto found = std::ranges::find(node.attributes, name, &setup_attribute::name);
    return name.empty() || found == node.attributes.end() ? nullptr : &found->value;
}

std::string_view attribute_name(std::string_view name) {
    // Kept for the life of the process, so that every view handed out stays valid. The set of names is that of the
    // definitions: a few dozen.
    static std::mutex lock;
    static std::unordered_set<std::string> names;
    const std::scoped_lock guard(lock);
    return *names.emplace(name).first;
}

void set_attribute(setup_node& node, std::string_view name, std::string_view value) {
    const auto found = std::ranges::find(node.attributes, name, &setup_attribute::name);
    if (found == node.attributes.end()) {
        // A node has a handful of attributes, so growing by one costs little and leaves no spare room.
        node.attributes.reserve(node.attributes.size() + 1);
        node.attributes.push_back({attribute_name(name), std::string(value)});
    } else {
        found->value = value;
    }
}

bool has_shown_children(const setup_node& node, View view) {
    return std::ranges::any_of(node.children, [view](const setup_node& child) { return shows(view, child); });
}

const std::string* default_value(const setup_node& node) { return find_attribute(node, "defaultvalue"); }

const std::string* effective_value(const setup_node& node) {
    const std::string* value = nullptr;
    for (const Layer layer : kLayers) {
        if (node.committed[layer]) value = node.committed[layer].get();
    }
    return value;
}

const std::string* configured_value(const setup_node& node, Layer layer) {
    const std::string* value = node.committed[layer].get();
    if (!value || layer != Layer::local) return value;
    const std::string* preset = default_value(node);
    return preset && *preset == *value ? nullptr : value;
}

const std::string* value_after_commit(const setup_node& node, Layer layer) {
    if (node.change.changed[layer]) return node.pending[layer].get();
    return node.change.cleared[layer] ? nullptr : node.committed[layer].get();
}

}  // namespace vemo::cfgstore
