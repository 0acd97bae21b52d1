// Serves the requests of one connection; docs/store-protocol.md describes them.
#pragma once

#include "cfgstore/daemon/store.h"
#include "cfgstore/tree/scanner.h"

namespace vemo::cfgstore {

class Connection : public ByteSource {
public:
    // False when the peer is gone.
    [[nodiscard]] virtual bool send(std::string_view reply) = 0;
};

// Returns at "exit" or at the end of input. A transaction that is still open then is discarded.
void dispatch_connection(Connection& connection, Store& store, Access access);

}  // namespace vemo::cfgstore
