#include "cfgstore/compiler/output.h"

#include "cfgstore/tree/classpath.h"
#include "cfgstore/tree/text_writer.h"

namespace vemo::cfgstore {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

class DefinitionWriter {
public:
    DefinitionWriter(const NodeList& tree, bool keep_bkonly) : tree_(tree), keep_bkonly_(keep_bkonly) {}

    std::string write() {
        write_list(tree_);
        return out_.take();
    }

private:
    void write_list(const NodeList& list) {
        for (const setup_node& node : list) {
            path_.push_back(node.name);
            if (keep_bkonly_ || !is_bkonly(node)) write_node(node);
            path_.pop_back();
        }
    }

    [[nodiscard]] bool is_bkonly(const setup_node& node) const {
        const setup_node* pattern = resolve_via_templates(tree_, path_);
        return node.bkonly || (pattern && pattern->bkonly);
    }

    void write_node(const setup_node& node) {
        out_.open(node.name);
        write_list(node.children);
        if (const Text& value = node.committed[Layer::local]) out_.entry("value", *value);
        if (node.node_action) out_.entry("node_action", *node.node_action);
        for (const auto& [name, value] : node.attributes) {
            if (name != "defaultvalue" && (keep_bkonly_ || name != "bkonly")) out_.entry(name, value);
        }
        out_.close(node.name);
    }

    const NodeList& tree_;
    const bool keep_bkonly_;
    ClassPath path_;
    TextWriter out_{"\t", kLineEnd};
};

std::string list_system_settings(const NodeList& list, const std::string& prefix, bool inherited) {
    std::string lines;
    for (const setup_node& node : list) {
        if (node.template_link) continue;
        const std::string* mark = find_attribute(node, "system_setting");
        const bool is_system_setting = inherited || (mark && is_true_word(*mark));
        if (!node.children.empty()) {
            lines += list_system_settings(node.children, prefix + node.name + ".", is_system_setting);
        } else if (is_system_setting && node.runtime) {
            lines.append(prefix).append(node.name).append(kLineEnd);
        }
    }
    return lines;
}

}  // namespace

std::string write_compiled_tree(const NodeList& tree, OutputMode mode) {
    if (mode == OutputMode::system_settings) return list_system_settings(tree, "", false);
    return DefinitionWriter(tree, mode == OutputMode::full).write();
}

}  // namespace vemo::cfgstore
