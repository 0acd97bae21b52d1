// A store without files or sockets, for the unit tests and the fuzzer.
#pragma once

#include <map>

#include "base/text.h"
#include "cfgstore/daemon/dispatch.h"
#include "cfgstore/tree/reader.h"

namespace vemo::cfgstore {

struct MemoryHost final : StoreHost {
    std::map<std::string, std::string> files;
    unsigned guids = 0;

    std::string new_guid() override { return format("{%08X-0000-0000-0000-000000000000}", ++guids); }
    bool save_profile(Layer layer, std::string_view text) override {
        files[layer == Layer::local ? "setup.ini" : "group.ini"] = text;
        return true;
    }
    void record_actions(const std::string& name, std::string_view lines) override { files["action " + name] += lines; }
    void save_keymap(std::string_view layout) override { files["keymap"] = layout; }
    void save_system_password(std::string_view password) override { files["password"] = password; }
    void remove_system_password() override { files.erase("password"); }
    void after_commit() override {}
};

inline void define(Store& store, std::string_view definition) {
    const auto [lock, tree] = store.lock();
    TextSource source(definition);
    (void)read_tree_text(source, tree, Strictness::go_on_after_errors);
    link_instances(tree);
}

// Sends the requests over one connection and returns all replies.
inline std::string converse(Store& store, std::string_view requests, Access access = Access::change) {
    struct Script final : Connection {
        explicit Script(std::string_view text) : input(text) {}
        int next_byte() override { return input.next_byte(); }
        bool send(std::string_view reply) override {
            replies += reply;
            return true;
        }

        TextSource input;
        std::string replies;
    } script(requests);
    dispatch_connection(script, store, access);
    return script.replies;
}

}  // namespace vemo::cfgstore
