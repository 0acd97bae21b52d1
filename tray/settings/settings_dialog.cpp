#include "tray/settings/settings_dialog.h"

#include "tray/fonts.h"
#include "tray/resource.h"

namespace tray {

winkit::Font SettingsDialog::labelFont() { return consoleFont(14, true); }

void SettingsDialog::loadFrameLabels(const Store& store, const std::wstring& language, const wchar_t* titleKey,
                                     const wchar_t* titleFallback) {
    title_ = store.label(titleKey, language, titleFallback);
    okText_ = store.label(L"userinterface.message.ok", language, L"Ok");
    cancelText_ = store.label(L"userinterface.message.cancel", language, L"Cancel");
    // Read now, as the store may be gone by the time that it refuses the settings.
    notStoredText_ = store.label(L"userinterface.message.devicetray.notstored_msg", language,
                                 L"The settings could not be stored. Nothing has been changed.");
}

void SettingsDialog::createFrame(winkit::Size size) {
    create(title_, winkit::centred(size, winkit::screenSize()), IDI_TRAY);
}

void SettingsDialog::createButtons() {
    const auto [width, height] = clientSize();
    okButton_.create(*this, {width / 2 - 110, height - 40, 100, 30}, okText_, IDOK);
    okButton_.onClick = [this] { onOk(); };
    cancelButton_.create(*this, {width / 2 + 10, height - 40, 100, 30}, cancelText_, IDCANCEL);
    cancelButton_.onClick = [this] { onCancel(); };
}

bool SettingsDialog::storeAndApply(const std::vector<Setting>& settings, const Program& tool,
                                   const std::vector<std::wstring>& arguments) {
    if (!storeSettings(settings)) {
        run(kMessageTool, {L"-m", notStoredText_, L"-t", title_, L"-mt", L"ERROR"});
        return false;
    }
    run(tool, arguments);
    hide();
    return true;
}

void SettingsDialog::onCreate() { changeFrame(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_DLGMODALFRAME); }

bool SettingsDialog::onClosing() {
    hide();
    return false;
}

void SettingsDialog::onCancel() { hide(); }

}  // namespace tray
