// Templates ("server%") and their instances ("server0") in an agent tree.
#pragma once

#include "cfgstore/vlist/node.h"

namespace vemo {

// The first template in the list of which the name is an instance name, or null.
[[nodiscard]] vlist_node* vlist_template_of(const vlist_list& siblings, std::string_view name);
[[nodiscard]] std::string vlist_instance_name(std::string_view template_name, size_t number);
// The path with every instance name replaced by its template's. It ends with the first component that names nothing.
[[nodiscard]] cfgstore::ClassPath vlist_template_path(const vlist_list& tree, cfgstore::ClassPathView path);

// In list order.
[[nodiscard]] std::vector<vlist_node*> vlist_instances(vlist_list& siblings, const vlist_node& template_class);
[[nodiscard]] size_t vlist_count_instances(vlist_list& siblings, const vlist_node& template_class);

// The first instance whose child "uuid" has this text in the layer, or null.
[[nodiscard]] vlist_node* vlist_find_instance_by_uuid(vlist_list& siblings, const vlist_node& template_class,
                                                      std::string_view uuid, cfg::Layer layer);
[[nodiscard]] vlist_node* vlist_find_instance_by_uuid(vlist_list& tree, std::string_view template_path,
                                                      std::string_view uuid, cfg::Layer layer);

// Gives every instance and all below it the number in its name, and every other node -1.
void vlist_number_instances(vlist_list& tree);
// Hands the flag of each outermost numbered instance down to all below it.
void vlist_spread_deletable(vlist_list& tree);
// Makes everything below a system setting one too.
void vlist_spread_system_setting(vlist_list& tree);
// Gives every instance the nodes, values and attributes that it would read from its template.
void vlist_fill_instances(vlist_list& tree);

}  // namespace vemo
