// The two ends of a transaction. The caller holds the tree lock.
#pragma once

#include <optional>
#include <string>

#include "cfgstore/daemon/store.h"

namespace vemo::cfgstore {

// Applies the pending changes and saves what they touch. Returns the first layer whose profile could not be
// written; the changes stay in force all the same.
[[nodiscard]] std::optional<Layer> commit(NodeList& tree, const store_session& session);

void drop_pending_values(NodeList& tree);

// Applies the pending changes and records their actions under the name. True when a saved layer has changed.
bool write_action_file(NodeList& tree, const std::string& name, StoreHost& host);

}  // namespace vemo::cfgstore
