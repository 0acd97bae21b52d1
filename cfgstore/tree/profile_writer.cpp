#include "cfgstore/tree/profile_writer.h"

#include <algorithm>

#include "cfgstore/tree/names.h"
#include "cfgstore/tree/text_writer.h"

namespace vemo::cfgstore {
namespace {

bool is_added_instance(const setup_node& node) { return node.template_link && node.added; }

const std::string* saved_value(const setup_node& node, Layer layer) {
    return node.runtime ? configured_value(node, layer) : nullptr;
}

bool has_instance_in_layer(const NodeList& siblings, const setup_node& template_class, Layer layer) {
    return is_template_name(template_class.name) &&
           std::any_of(siblings.begin(), siblings.end(), [&](const setup_node& node) {
               return node.template_link == &template_class && node.added && node.instance_layer == layer;
           });
}

void write_list(TextWriter& out, const NodeList& list, Layer layer);

// A class is opened on trial and taken back when nothing followed, so that a commit walks the tree only once.
void write_class(TextWriter& out, const setup_node& node, Layer layer, bool even_if_empty) {
    const std::size_t before = out.position();
    out.open(node.name);
    const std::size_t opened = out.position();
    write_list(out, node.children, layer);
    if (even_if_empty || out.position() > opened) {
        out.close(node.name);
    } else {
        out.undo_open(before);
    }
}

void write_list(TextWriter& out, const NodeList& list, Layer layer) {
    for (const setup_node& node : list) {
        if (node.template_link && !is_saved(node.instance_layer)) continue;

        // The template is named beside its instances, so that they can be told stale once it leaves the definition.
        const bool must_appear = has_instance_in_layer(list, node, layer) ||
                                 (is_added_instance(node) && node.children.empty() && !node.committed[Layer::local]);
        if (must_appear || !node.children.empty()) write_class(out, node, layer, must_appear);
        if (const std::string* value = saved_value(node, layer)) out.entry(node.name, *value);
    }
}

}  // namespace

bool is_empty_instance(const setup_node& node, View view) {
    return is_added_instance(node) && !has_shown_children(node, view) && !effective_value(node);
}

bool has_layer_content(const setup_node& node, Layer layer, View view) {
    if (!shows(view, node)) return false;
    return is_empty_instance(node, view) || (is_added_instance(node) && node.instance_layer == layer) ||
           saved_value(node, layer) || has_layer_content(node.children, layer, view);
}

bool has_layer_content(const NodeList& list, Layer layer, View view) {
    return std::any_of(list.begin(), list.end(),
                       [layer, view](const setup_node& node) { return has_layer_content(node, layer, view); });
}

std::string write_profile(const NodeList& tree, Layer layer) {
    TextWriter out("\t", "\n");
    write_list(out, tree, layer);
    return out.take();
}

}  // namespace vemo::cfgstore
