// Chooses the keyboard layout. The store is read once, when the dialog is built.
#pragma once

#include "tray/settings/settings_dialog.h"

namespace tray {

class KeyboardLayoutDialog final : public SettingsDialog {
public:
    KeyboardLayoutDialog();

    // False when the layout or its ranges could not be read; the dialog is then not offered.
    bool keyboardLayoutReady() const { return ready_; }

private:
    void readStore();
    void createControls();

    void onPaint(winkit::Canvas& canvas) override;
    void onOk() override;

    bool ready_ = false;
    // Of equal length: what the list shows, and what is stored for it.
    std::vector<std::wstring> layoutNames_;
    std::vector<std::wstring> layouts_;
    // The layout read at the start or stored last.
    std::wstring currentLayout_;

    std::wstring layoutLabel_;
    winkit::DropDownList layoutList_;
};

}  // namespace tray
