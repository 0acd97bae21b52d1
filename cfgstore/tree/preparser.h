// The compiler's first stage: finds unbalanced brackets in a definition before it is read.
#pragma once

#include "cfgstore/tree/scanner.h"

namespace vemo::cfgstore {

// False after the first error, which goes to standard error with its line.
[[nodiscard]] bool preparse_definition(ByteSource& source);

}  // namespace vemo::cfgstore
