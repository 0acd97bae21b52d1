// Checks the lists of allowed values: "range" and its translations "range[language]".
#pragma once

#include "cfgstore/tree/node.h"

namespace vemo::cfgstore {

// The number of nodes with an invalid range. Each is described on standard error.
[[nodiscard]] int check_ranges(const NodeList& tree);

}  // namespace vemo::cfgstore
