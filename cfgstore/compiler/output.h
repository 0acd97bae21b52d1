// The three outputs of the compiler.
#pragma once

#include "cfgstore/tree/node.h"

namespace vemo::cfgstore {

enum class OutputMode { full, without_bkonly, system_settings };

// The content of the output file. Its lines end in CR LF; line ends inside a value stay as they were written.
[[nodiscard]] std::string write_compiled_tree(const NodeList& tree, OutputMode mode);

}  // namespace vemo::cfgstore
