#include "tray/settings/keyboard_dialog.h"

#include <algorithm>

#include "tray/settings/choices.h"

namespace tray {
namespace {

constexpr wchar_t kLayout[] = L"userinterface.keyboard.layout";

}  // namespace

KeyboardLayoutDialog::KeyboardLayoutDialog() {
    readStore();
    createControls();
}

void KeyboardLayoutDialog::readStore() {
    Store store;
    const std::wstring language = store.readLanguage();
    loadFrameLabels(store, language, L"userinterface.message.devicetray.changekeyboardlayout",
                    L"Change Keyboard Layout");
    layoutLabel_ = store.label(L"userinterface.message.devicetray.keyboardlayout", language, L"Keyboard layout");

    const std::wstring range = std::wstring(kLayout) + L".range";
    const auto current = store.get(kLayout);
    const auto names = store.attribute(range + L"[" + language + L"]");
    const auto values = store.attribute(range);
    ready_ = current && names && values;
    if (!ready_) return;

    currentLayout_ = *current;
    layoutNames_ = splitRange(*names);
    layouts_ = splitRange(*values);
    const size_t pairs = std::min(layoutNames_.size(), layouts_.size());
    layoutNames_.resize(pairs);
    layouts_.resize(pairs);
}

void KeyboardLayoutDialog::createControls() {
    createFrame({350, 150});
    layoutList_.create(*this, {clientSize().width / 2 - 40, 30, 175, 100});
    layoutList_.setEntries(layoutNames_);
    if (!layouts_.empty()) layoutList_.select(findLast(layouts_, currentLayout_).value_or(layouts_.size() - 1));
    createButtons();
}

void KeyboardLayoutDialog::onPaint(winkit::Canvas& canvas) {
    canvas.selectFont(labelFont());
    canvas.drawText({35, 32}, layoutLabel_);
}

void KeyboardLayoutDialog::onOk() {
    const std::optional<size_t> chosen = layoutList_.selection();
    if (!chosen || layouts_.at(*chosen) == currentLayout_) {
        hide();
    } else if (storeAndApply({{kLayout, layouts_[*chosen]}}, kApplyTool)) {
        currentLayout_ = layouts_[*chosen];
    }
}

}  // namespace tray
