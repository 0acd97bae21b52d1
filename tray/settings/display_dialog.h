// Chooses the display mode and the colour depth. The modes are read once, the selection at every activation.
#pragma once

#include <array>

#include "tray/settings/choices.h"
#include "tray/settings/settings_dialog.h"

namespace tray {

class DisplaySettingsDialog final : public SettingsDialog {
public:
    DisplaySettingsDialog();

private:
    void readStore();
    void createControls();
    // Lists the modes of a colour depth, and tells whether the given mode is among them and so selected.
    bool listModes(std::optional<size_t> depth, const DisplayMode& selected);
    void fillModeList();

    void onFocus() override { fillModeList(); }
    void onColorDepthChanged();
    void onOk() override;

    DisplayMode selectedDisplayMode_;
    std::wstring selectedColorDepth_;
    // Both in the order of the colour depth list.
    std::vector<std::wstring> depthNames_;
    std::array<std::vector<std::wstring>, 2> modes_;

    winkit::DropDownList colorDepthList_;
    winkit::DropDownList modeList_;
    bool displayControlsBuilt_ = false;
};

}  // namespace tray
