// Builds a setting tree from tree text. Syntax errors go to standard error with their line.
#pragma once

#include "cfgstore/tree/names.h"
#include "cfgstore/tree/node.h"
#include "cfgstore/tree/scanner.h"

namespace vemo::cfgstore {

enum class ReadResult {
    clean,
    flawed,  // usable, but something was skipped or a class was left open
    failed,
};

enum class Strictness { go_on_after_errors, stop_at_first_error };

// Reads a definition or a configuration file, whose entries describe the class they stand in.
[[nodiscard]] ReadResult read_tree_text(ByteSource& source, NodeList& tree, Strictness strictness);

// Reads the local or the group profile, whose entries are parameters, into a tree that holds the definition.
[[nodiscard]] ReadResult parse_profile(ByteSource& source, NodeList& tree, Layer layer);

}  // namespace vemo::cfgstore
