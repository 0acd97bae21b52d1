#include "cfgstore/daemon/store.h"

#include "base/text.h"
#include "cfgstore/daemon/commit.h"
#include "cfgstore/tree/profile_writer.h"

namespace vemo::cfgstore {

Store::LockedTree Store::lock() {
    std::unique_lock lock(mutex_);
    if (closed_) throw StoreClosed{};
    return {std::move(lock), tree_};
}

void Store::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    mark_all_nodes(tree_);
    write_action_file(tree_, "0", host_);
}

std::optional<Layer> Store::write_profiles(const NodeList& tree) {
    std::optional<Layer> unsaved;
    for (const Layer layer : {Layer::local, Layer::group}) {
        if (!host_.save_profile(layer, write_profile(tree, layer)) && !unsaved) unsaved = layer;
    }
    profiles_outdated_ = unsaved.has_value();
    return unsaved;
}

std::string Store::next_transaction_id() { return format("%x", ++transactions_); }

}  // namespace vemo::cfgstore
