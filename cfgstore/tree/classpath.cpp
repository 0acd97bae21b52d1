#include "cfgstore/tree/classpath.h"

#include <algorithm>

#include "base/text.h"
#include "cfgstore/tree/error_log.h"
#include "cfgstore/tree/scanner.h"

namespace vemo::cfgstore {
namespace {

enum class Instances { themselves, as_their_template };

setup_node* walk(const NodeList& tree, ClassPathView path, Instances instances, View view = View::working) {
    setup_node* node = nullptr;
    for (const std::string& component : path) {
        node = (node ? node->children : tree).find(component);
        if (!node || !shows(view, *node)) return nullptr;
        if (instances == Instances::as_their_template && node->template_link) node = node->template_link;
    }
    return node;
}

// The list in which the path's last component belongs; null when the parent does not exist.
NodeList* sibling_list(NodeList& tree, ClassPathView path, View view = View::working) {
    if (path.size() <= 1) return &tree;
    setup_node* parent = resolve_classpath(tree, path.first(path.size() - 1), view);
    return parent ? &parent->children : nullptr;
}

std::string numbered_name(const NodeList& siblings, std::string_view prefix) {
    const auto count = std::count_if(siblings.begin(), siblings.end(),
                                     [prefix](const setup_node& node) { return node.name.starts_with(prefix); });
    return siblings.free_name(prefix, static_cast<std::size_t>(count));
}

}  // namespace

setup_node* resolve_classpath(const NodeList& tree, ClassPathView path, View view) {
    return walk(tree, path, Instances::themselves, view);
}

setup_node* resolve_classpath(const NodeList& tree, std::string_view dotted, View view) {
    const auto path = parse_classpath(dotted);
    return path ? resolve_classpath(tree, *path, view) : nullptr;
}

setup_node* resolve_via_templates(const NodeList& tree, ClassPathView path) {
    return walk(tree, path, Instances::as_their_template);
}

Location locate(NodeList& tree, std::string_view dotted, View view) {
    const ClassPath path = parse_classpath(dotted).value_or(ClassPath());
    return {sibling_list(tree, path, view), resolve_classpath(tree, path, view)};
}

ClassPath template_classpath(const NodeList& tree, ClassPathView path) {
    ClassPath result;
    const NodeList* siblings = &tree;
    for (const std::string& component : path) {
        const setup_node* node = siblings->template_of(component);
        if (!node) node = siblings->find(component);
        result.push_back(node ? node->name : component);
        if (!node) break;
        siblings = &node->children;
    }
    return result;
}

setup_node* resolve_template_path(const NodeList& tree, ClassPathView path) {
    return resolve_classpath(tree, template_classpath(tree, path));
}

AddedClass add_class(NodeList& tree, ClassPath& path, bool added) {
    if (path.empty()) {
        log_error("Error: Cannot add class without classpath\n");
        return {};
    }
    NodeList* siblings = sibling_list(tree, path);
    std::string& name = path.back();
    if (siblings && name.ends_with('$')) name = numbered_name(*siblings, name.substr(0, name.size() - 1));
    if (!siblings || name.empty() || name.size() > kMaxNameLength || path.size() > kMaxTreeDepth) {
        log_error("Error: Invalid classpath\n");
        return {};
    }
    if (setup_node* existing = siblings->find(name)) return {existing, false};

    setup_node& node = siblings->add_first(name);
    node.added = added;
    return {&node, true};
}

std::string current_language(const NodeList& tree) {
    const setup_node* node = resolve_classpath(tree, "userinterface.language");
    const std::string* language = node ? effective_value(*node) : nullptr;
    return language ? to_lower(*language) : "en_us";
}

const std::string* localized_default_text(const NodeList& tree, std::string_view dotted) {
    constexpr std::size_t kMaxAttributeName = 19;
    const auto path = parse_classpath(std::string(dotted) + "_localized");
    if (!path) return nullptr;

    const std::string translated = ("displayname[" + current_language(tree) + "]").substr(0, kMaxAttributeName);
    const setup_node* exact = resolve_classpath(tree, *path);
    const setup_node* from_template = resolve_template_path(tree, *path);
    if (!from_template) return nullptr;

    for (const std::string_view attribute : {std::string_view(translated), std::string_view("displayname[en_us]")}) {
        for (const setup_node* node : {exact, from_template}) {
            if (const std::string* text = node ? find_attribute(*node, attribute) : nullptr) return text;
        }
    }
    return nullptr;
}

}  // namespace vemo::cfgstore
