// Template classes and their numbered instances.
#pragma once

#include <functional>

#include "cfgstore/tree/names.h"
#include "cfgstore/tree/node.h"

namespace vemo::cfgstore {

// `committed` leaves out the instances that the open transaction created.
enum class InstanceScope { all, committed, from_definition };
enum class TemplateScope { all, with_added_instances };

// Makes a new GUID in its braced upper-case form.
using GuidMaker = std::function<std::string()>;

// The 32 hexadecimal digits that identify an instance: the character codes of the GUID's first 16 characters.
[[nodiscard]] std::string make_instance_uuid(std::string_view guid);
// Gives the instance a child `uuid` with a value in the instance's own layer.
setup_node& add_uuid(setup_node& instance, std::string_view guid);

// The digits that end the name of an instance.
[[nodiscard]] std::string_view instance_number(const setup_node& instance);
[[nodiscard]] std::size_t count_instances(const NodeList& siblings, const setup_node& template_class,
                                          InstanceScope scope);
[[nodiscard]] const setup_node* find_instance_by_uuid(const NodeList& siblings, const setup_node& template_class,
                                                      std::string_view uuid, View view = View::working);

// Creates the nodes of `exact` that are missing below its instance, after the pattern of the template, as made by
// the open transaction. Nothing is created when the instance does not exist.
void materialize_instance_path(NodeList& tree, ClassPathView exact, ClassPathView template_path, Layer layer);

// The passes below work on every depth of the tree.
void link_instances(NodeList& tree);
// Closes the gaps in the numbers; the instances keep their order.
void renumber_instances(NodeList& tree, TemplateScope templates, InstanceScope instances);
// Returns how many added instances had no uuid.
std::size_t add_missing_uuids(NodeList& tree, const GuidMaker& new_guid);
// Removes the templates that only a profile knows, with their added instances.
void remove_stale_templates(NodeList& tree);
// An instance belongs to the layer that holds its uuid.
void set_instance_layers(NodeList& tree);
// Marks every node for removal.
void mark_all_nodes(NodeList& tree);

}  // namespace vemo::cfgstore
