// The one setting tree of the daemon, and what a connection knows of it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "cfgstore/tree/instances.h"
#include "cfgstore/tree/node.h"

namespace vemo::cfgstore {

// All that the store does to the device outside its tree.
class StoreHost {
public:
    virtual ~StoreHost() = default;

    // In its braced upper-case form.
    virtual std::string new_guid() = 0;
    // Replaces the local or the group profile. After a failure the old one is whole.
    [[nodiscard]] virtual bool save_profile(Layer layer, std::string_view text) = 0;
    virtual void record_actions(const std::string& file_name, std::string_view lines) = 0;
    virtual void save_keymap(std::string_view layout) = 0;
    virtual void save_system_password(std::string_view password) = 0;
    virtual void remove_system_password() = 0;
    // Runs, once the tree lock is given back, what a commit left that takes time: no reader waits for it.
    virtual void after_commit() = 0;
};

// Thrown at a connection that outlives the service.
struct StoreClosed {};

class Store {
public:
    // The tree with its lock. Take it when a request has been read and drop it before the reply is sent, so that
    // no client can hold up another.
    struct LockedTree {
        std::unique_lock<std::mutex> lock;
        NodeList& tree;
    };

    Store(StoreHost& host, bool emergency) : host_(host), emergency_(emergency) {}

    [[nodiscard]] LockedTree lock();
    // Writes the action file "0", for which the whole tree counts as removed. Later requests end their connection.
    void close();

    // For the one read-write connection only.
    [[nodiscard]] StoreHost& host() const { return host_; }
    [[nodiscard]] std::string next_transaction_id();
    // Tries both profiles, and returns the first layer whose profile could not be written.
    std::optional<Layer> write_profiles(const NodeList& tree);
    [[nodiscard]] bool profiles_outdated() const { return profiles_outdated_; }

    // In emergency mode the store answers from the definition alone.
    [[nodiscard]] bool emergency() const { return emergency_; }
    [[nodiscard]] InstanceScope counted_instances(View view = View::working) const {
        if (emergency_) return InstanceScope::from_definition;
        return view == View::committed ? InstanceScope::committed : InstanceScope::all;
    }

private:
    std::mutex mutex_;
    NodeList tree_;
    bool closed_ = false;
    StoreHost& host_;
    const bool emergency_;
    unsigned transactions_ = 0;
    bool profiles_outdated_ = false;
};

enum class Access { read, change };

struct store_session {
    Store& store;
    Access access;
    std::string transaction_id;     // empty while no transaction is open
    bool sets_saved_layer = false;  // the transaction has addressed a saved layer, with or without effect

    // A reader never sees what a transaction has not committed yet; the writer sees its own work.
    [[nodiscard]] View view() const { return access == Access::read ? View::committed : View::working; }
};

}  // namespace vemo::cfgstore
