// Chooses how the first wired network device gets its address. The store is read once, when the dialog is built.
#pragma once

#include "tray/settings/settings_dialog.h"

namespace tray {

class NetworkSettingsDialog final : public SettingsDialog {
public:
    NetworkSettingsDialog();

    // False when a value could not be read; the dialog is then not offered.
    bool networkSettingsReady() const { return ready_; }

private:
    void readStore();
    void loadLabels(const Store& store, const std::wstring& language);
    void createControls();
    void createAddressBox(winkit::TextBox& box, int top, const std::wstring& text);

    static bool filterAddressKey(wchar_t character);
    bool validateAddress(const std::wstring& text) const;
    // Runs the message tool when the box holds a refused text, and tells whether it did.
    bool reportInvalidAddress(const winkit::TextBox& box, const wchar_t* message) const;

    void onPaint(winkit::Canvas& canvas) override;
    void onDhcpToggled();
    void onOk() override;

    bool ready_ = false;
    bool useDhcp_ = false;
    std::wstring addressText_;
    std::wstring netmaskText_;

    std::wstring groupText_;
    std::wstring dhcpText_;
    std::wstring addressLabel_;
    std::wstring netmaskLabel_;

    winkit::GroupBox groupBox_;
    winkit::CheckBox dhcpCheckBox_;
    winkit::TextBox addressBox_;
    winkit::TextBox netmaskBox_;
};

}  // namespace tray
