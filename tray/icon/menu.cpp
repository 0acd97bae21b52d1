// What the mouse does on the icon: the popup menu and its default command.
#include "base/text.h"
#include "tray/icon/system_tray.h"
#include "tray/network/tooltip.h"
#include "tray/programs.h"
#include "tray/resource.h"
#include "tray/store.h"

namespace tray {
namespace {

struct CommandLabel {
    UINT command;
    const wchar_t* key;
    const wchar_t* fallback;
};

constexpr CommandLabel kCommandLabels[] = {
    {ID_TRAY_DEVICE_INFO, L"userinterface.message.devicetray.deviceinformation", L"VEMO Device Information"},
    {ID_TRAY_DISPLAY_SETTINGS, L"userinterface.message.devicetray.changedisplaysettings", L"Change Display Settings"},
    {ID_TRAY_NETWORK_SETTINGS, L"userinterface.message.devicetray.changenetworksettings", L"Change Network Settings"},
    {ID_TRAY_KEYBOARD_LAYOUT, L"userinterface.message.devicetray.changekeyboardlayout", L"Keyboard layout"},
    {ID_TRAY_EXIT, L"userinterface.message.devicetray.closebutton", L"Close"},
};

class MenuResource {
public:
    MenuResource(HINSTANCE instance, UINT id) : menu_(LoadMenuW(instance, MAKEINTRESOURCEW(id))) {}

    // Null when the resource is missing or has no popup.
    HMENU popup() const { return menu_ ? GetSubMenu(menu_.get(), 0) : nullptr; }

private:
    vemo::Unique<HMENU, DestroyMenu> menu_;
};

std::wstring storedLanguage() {
    Store store;
    return store ? store.read(kLanguagePath).value_or(L"") : L"";
}

}  // namespace

void CSystemTray::loadLabels() {
    Store store;
    language_ = store ? store.readLanguage() : kDefaultLanguage;
    for (const CommandLabel& label : kCommandLabels) {
        commandLabels_[label.command] = store.label(label.key, language_, label.fallback);
    }
}

LRESULT CSystemTray::handleTrayMessage(WPARAM iconId, LPARAM mouseMessage) {
    if (iconId != record_.uID || !targetWindow()) return 0;
    changeTooltip(trayTooltipText());
    if (mouseMessage == WM_RBUTTONUP) return showMenu();
    if (mouseMessage == WM_LBUTTONDBLCLK) return postDefaultCommand();
    return 1;
}

bool CSystemTray::showMenu() {
    if (!vemo::equals_nocase(storedLanguage(), language_)) loadLabels();

    // The user's rights may have changed since the icon id was chosen.
    const MenuResource menu(instance_, isAdministrator() ? IDR_TRAY_MENU_ADMIN : IDR_TRAY_MENU_USER);
    if (!menu.popup()) return false;
    for (const auto& [command, label] : commandLabels_) {
        ModifyMenuW(menu.popup(), command, MF_BYCOMMAND | MF_STRING, command, label.c_str());
    }
    SetMenuDefaultItem(menu.popup(), defaultItem_.item, defaultItem_.byPosition);
    prepareMenu(menu.popup());

    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the call before and the message after, the menu would not close on a click elsewhere.
    SetForegroundWindow(record_.hWnd);
    TrackPopupMenu(menu.popup(), TPM_LEFTBUTTON, cursor.x, cursor.y, 0, targetWindow(), nullptr);
    PostMessageW(record_.hWnd, WM_NULL, 0, 0);
    return true;
}

bool CSystemTray::postDefaultCommand() {
    SetForegroundWindow(record_.hWnd);
    UINT command = defaultItem_.item;
    if (defaultItem_.byPosition) {
        const MenuResource menu(instance_, record_.uID);
        if (!menu.popup()) return false;
        command = GetMenuItemID(menu.popup(), static_cast<int>(defaultItem_.item));
    }
    PostMessageW(targetWindow(), WM_COMMAND, command, 0);
    return true;
}

bool CSystemTray::chooseDefaultMenuItem(UINT item, bool byPosition) {
    if (defaultItem_ == MenuItem{item, byPosition}) return true;
    defaultItem_ = {item, byPosition};
    const MenuResource menu(instance_, record_.uID);
    return menu.popup() && SetMenuDefaultItem(menu.popup(), item, byPosition);
}

}  // namespace tray
