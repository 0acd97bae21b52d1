// The files that the store keeps on the device.
#pragma once

#include <string>

#include "cfgstore/daemon/store.h"

namespace vemo::cfgstore {

struct StorePaths {
    std::wstring definition;
    PerLayer<std::wstring> profiles;  // of the saved layers; an empty one is neither read nor written
    std::wstring action_folder;
    std::wstring checksum_tool;  // of the system password
};

class DeviceFiles final : public StoreHost {
public:
    explicit DeviceFiles(StorePaths paths) : paths_(std::move(paths)) {}

    // What cannot be read is logged, and the tree goes without it.
    void load_definition_file(NodeList& tree) const;
    // A damaged profile is kept as "<name>.damaged" before anything overwrites it.
    void load_profile(NodeList& tree, Layer layer);

    void create_action_folder() const;

    std::string new_guid() override;
    [[nodiscard]] bool save_profile(Layer layer, std::string_view text) override;
    void record_actions(const std::string& file_name, std::string_view lines) override;
    void save_keymap(std::string_view layout) override;
    void save_system_password(std::string_view password) override;
    void remove_system_password() override;
    void after_commit() override;

private:
    bool rescue_damaged_profile(Layer layer);
    void write_password_checksum() const;

    StorePaths paths_;
    PerLayer<bool> awaits_rescue_;
    bool checksum_due_ = false;
};

}  // namespace vemo::cfgstore
