// Finding and creating nodes by their class path.
#pragma once

#include "cfgstore/tree/names.h"
#include "cfgstore/tree/node.h"

namespace vemo::cfgstore {

// The node of exactly this path, or null.
[[nodiscard]] setup_node* resolve_classpath(const NodeList& tree, ClassPathView path, View view = View::working);
[[nodiscard]] setup_node* resolve_classpath(const NodeList& tree, std::string_view dotted, View view = View::working);
// Like resolve_classpath, but every instance on the way stands for its template.
[[nodiscard]] setup_node* resolve_via_templates(const NodeList& tree, ClassPathView path);

struct Location {
    NodeList* siblings = nullptr;
    setup_node* node = nullptr;
};

// The node of exactly this path and the list that holds it; the node is null when there is none.
[[nodiscard]] Location locate(NodeList& tree, std::string_view dotted, View view = View::working);

// The path with every instance name replaced by its template's name, whether or not the instance exists.
// It ends with the first component that names nothing. A transaction makes no node that such a path names, so
// every view sees the same.
[[nodiscard]] ClassPath template_classpath(const NodeList& tree, ClassPathView path);
[[nodiscard]] setup_node* resolve_template_path(const NodeList& tree, ClassPathView path);

struct AddedClass {
    setup_node* node = nullptr;  // null after an error, which is logged
    bool created = false;
};

// Creates the last node of the path unless it exists. A final "$" is replaced, in `path` too, by a new number.
AddedClass add_class(NodeList& tree, ClassPath& path, bool added);

// The translation that the value "###LOC_DEFAULT###" of the parameter stands for, or null.
[[nodiscard]] const std::string* localized_default_text(const NodeList& tree, std::string_view dotted);
// The lower-cased language of the user interface.
[[nodiscard]] std::string current_language(const NodeList& tree);

}  // namespace vemo::cfgstore
