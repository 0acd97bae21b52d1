// What of a layer is worth saving, and the profile that saves it.
#pragma once

#include "cfgstore/tree/node.h"

namespace vemo::cfgstore {

// An added instance without children and values, which has to be saved all the same.
[[nodiscard]] bool is_empty_instance(const setup_node& node, View view = View::working);

// Whether the layer holds a configured value or an added instance in these nodes or below them.
[[nodiscard]] bool has_layer_content(const NodeList& list, Layer layer, View view = View::working);
[[nodiscard]] bool has_layer_content(const setup_node& node, Layer layer, View view = View::working);

// The text of the local or the group profile.
[[nodiscard]] std::string write_profile(const NodeList& tree, Layer layer);

}  // namespace vemo::cfgstore
