// The hidden dialog that owns the tray icon and the four windows, and carries out the menu's commands.
#pragma once

#include "tray/icon/system_tray.h"
#include "tray/info/info_dialog.h"
#include "tray/settings/display_dialog.h"
#include "tray/settings/keyboard_dialog.h"
#include "tray/settings/network_dialog.h"
#include "winkit/window.h"

namespace tray {

class MainDialog : public winkit::Dialog {
public:
    // Puts the icon into the notification area and opens the control pipe. False when the icon is refused.
    [[nodiscard]] bool initialize();

private:
    void bindHandlers();

    LRESULT onTrayCallback(LPARAM mouseMessage, WPARAM iconId);
    void onDeviceInfo();
    void onDisplaySettings();
    void onNetworkSettings();
    void onKeyboardLayout();
    void onExit();

    CSystemTray trayIcon_;
    VemoInfoDialog deviceInfo_;
    KeyboardLayoutDialog keyboardLayout_;
    NetworkSettingsDialog networkSettings_;
    DisplaySettingsDialog displaySettings_;
};

}  // namespace tray
