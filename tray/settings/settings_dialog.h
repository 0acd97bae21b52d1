// The frame of the three settings dialogs: centred, of fixed size, with OK and Cancel, and hidden rather than closed.
#pragma once

#include <string>
#include <vector>

#include "tray/programs.h"
#include "tray/store.h"
#include "winkit/controls.h"
#include "winkit/window.h"

namespace tray {

class SettingsDialog : public winkit::Window {
protected:
    static winkit::Font labelFont();

    void loadFrameLabels(const Store& store, const std::wstring& language, const wchar_t* titleKey,
                         const wchar_t* titleFallback);
    void createFrame(winkit::Size size);
    void createButtons();

    // Stores the settings, runs the tool that applies them and hides the dialog. When the store fails, the message tool
    // tells the user so, no tool runs and the dialog stays open.
    bool storeAndApply(const std::vector<Setting>& settings, const Program& tool,
                       const std::vector<std::wstring>& arguments = {});

    virtual void onOk() = 0;

private:
    void onCreate() override;
    bool onClosing() override;
    void onCancel();

    std::wstring title_;
    std::wstring okText_;
    std::wstring cancelText_;
    std::wstring notStoredText_;
    winkit::Button okButton_;
    winkit::Button cancelButton_;
};

}  // namespace tray
