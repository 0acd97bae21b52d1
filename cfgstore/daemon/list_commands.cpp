// The requests that are answered with a tree. Clients rely on these formats byte for byte.
#include <algorithm>

#include "base/text.h"
#include "cfgstore/daemon/commands.h"
#include "cfgstore/tree/classpath.h"
#include "cfgstore/tree/profile_writer.h"
#include "cfgstore/tree/text_writer.h"

namespace vemo::cfgstore {
namespace {

constexpr PerLayer<std::string_view> kNodeTypes = {{"", "group", "user", "usergroup"}};

void write_values(TextWriter& out, const setup_node& node) {
    for (const Layer layer : kLayers) {
        if (node.committed[layer]) out.entry(kValueNames[layer], *node.committed[layer]);
    }
}

void write_ownership(TextWriter& out, const setup_node& node, std::string_view after_each = "") {
    out.entry("deletable", node.added ? "true" : "false");
    out.raw(after_each);
    if (node.instance_layer == Layer::local) return;
    out.entry("nodetype", kNodeTypes[node.instance_layer]);
    out.raw(after_each);
}

void write_full(TextWriter& out, const NodeList& list, View view) {
    for (const setup_node& node : list) {
        if (!shows(view, node)) continue;
        out.open(node.name);
        write_values(out, node);
        write_ownership(out, node);
        write_full(out, node.children, view);
        for (const auto& [name, value] : node.attributes) out.entry(name, value);
        out.close(node.name);
    }
}

void write_short(TextWriter& out, const NodeList& list, View view) {
    for (const setup_node& node : list) {
        if (!shows(view, node)) continue;
        out.open(node.name);
        for (const Layer layer : kLayers) {
            if (!node.committed[layer]) continue;
            out.entry(kValueNames[layer], *node.committed[layer]);
            if (layer != Layer::local) out.raw("\n");
        }
        for (const auto& [name, value] : node.attributes) {
            if (name == "defaultvalue" || name == "runtime" || name == "type" || name == "system_setting") {
                out.entry(name, value);
            }
        }
        write_ownership(out, node, "\n");
        write_short(out, node.children, view);
        out.close(node.name);
    }
}

void write_active(TextWriter& out, const NodeList& list, View view, std::string_view language) {
    for (const setup_node& node : list) {
        if (!shows(view, node)) continue;
        out.open(node.name);
        write_values(out, node);
        write_ownership(out, node);
        for (const auto& [name, value] : node.attributes) {
            if (!contains(name, "[") || contains(name, "en_us") || contains(name, language)) out.entry(name, value);
        }
        write_active(out, node.children, view, language);
        out.close(node.name);
    }
}

void write_configured(TextWriter& out, const NodeList& list, View view) {
    for (const setup_node& node : list) {
        if (!shows(view, node)) continue;
        const auto in_children = [&](Layer layer) { return has_layer_content(node.children, layer, view); };
        if (is_empty_instance(node, view) || std::ranges::any_of(kLayers, in_children)) {
            out.open(node.name);
            write_configured(out, node.children, view);
            out.close(node.name);
        }
        const auto configured = [&node](Layer layer) { return configured_value(node, layer) != nullptr; };
        if (!has_shown_children(node, view) && std::ranges::any_of(kLayers, configured))
            out.entry(node.name, *effective_value(node));
    }
}

void write_outline(std::string& out, const NodeList& list, View view, const std::string& indent) {
    for (const setup_node& node : list) {
        if (!shows(view, node)) continue;
        out += indent + "<" + node.name + ">\n";
        if (!has_shown_children(node, view)) continue;
        write_outline(out, node.children, view, indent + "    ");
        out += indent + "</" + node.name + ">\n";
    }
}

std::string vlist_reply(TextWriter out, const NodeList& list, View view, const auto& write) {
    out.raw("ACK\n<vlist>\n");
    write(out, list, view);
    out.raw("</vlist>\n");
    return out.take();
}

std::string whole_tree_reply(const Request& request, TextWriter out, const auto& write) {
    request.arguments.skip_rest_of_line();
    return vlist_reply(std::move(out), request.session.store.lock().tree, request.session.view(), write);
}

// Answers with what `reply` makes of the named class's children, or of the top level when the request names none.
std::string class_reply(const Request& request, const auto& reply) {
    const std::string dotted = request.arguments.read_word(kMaxWordLength, "Bad classpath");
    request.arguments.leave_rest_of_line();

    const View view = request.session.view();
    const auto [lock, tree] = request.session.store.lock();
    if (dotted.empty()) return reply(tree, view, true);
    const setup_node* node = resolve_classpath(tree, dotted, view);
    return node ? reply(node->children, view, false) : nak("Unknown class");
}

}  // namespace

std::string cmd_vlist(const Request& request) { return whole_tree_reply(request, {"\t", "\n"}, write_full); }

std::string cmd_shortvlist(const Request& request) { return whole_tree_reply(request, {"", ""}, write_short); }

std::string cmd_activevlist(const Request& request) {
    return whole_tree_reply(request, {"", "\n"}, [](TextWriter& out, const NodeList& tree, View view) {
        write_active(out, tree, view, current_language(tree));
    });
}

std::string cmd_valuelist(const Request& request) {
    return class_reply(request, [](const NodeList& list, View view, bool) {
        return vlist_reply({"", ""}, list, view, write_configured);
    });
}

std::string cmd_list(const Request& request) {
    return class_reply(request, [](const NodeList& list, View view, bool) {
        std::string reply = "ACK\n";
        write_outline(reply, list, view, "");
        return reply;
    });
}

std::string cmd_nodelist(const Request& request) {
    return class_reply(request, [](const NodeList& list, View view, bool top_level) {
        std::string reply = top_level ? "ACK\n<vlist> " : "ACK <vlist>";
        for (const setup_node& node : list) {
            if (shows(view, node)) reply.append(node.name).append(" ");
        }
        return reply + " </vlist>\n";
    });
}

std::string cmd_superclasses(const Request& request) {
    return class_reply(request, [](const NodeList& list, View view, bool top_level) {
        std::string reply = top_level ? "ACK\n<vlist> " : "ACK <vlist>\n";
        for (const setup_node* node : list.templates()) {
            if (shows(view, *node)) reply.append(template_prefix(node->name)).append(" ");
        }
        return reply + " </vlist>\n";
    });
}

}  // namespace vemo::cfgstore
