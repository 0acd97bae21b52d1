// The icon in the notification area: its tooltip, its menu and its animation.
#pragma once

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <chrono>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"

namespace tray {

// For the main thread only. Unless a line says otherwise, an operation answers whether the shell accepted it; a change
// to a hidden icon is only noted.
class CSystemTray {
public:
    struct MenuItem {
        UINT item = 0;
        bool byPosition = true;

        bool operator==(const MenuItem&) const = default;
    };

    CSystemTray();
    CSystemTray(HINSTANCE instance, HWND window, UINT callbackMessage, std::wstring_view tooltip, HICON icon,
                UINT iconId, bool hidden = false);
    virtual ~CSystemTray();
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // Without a window the object receives the callback message itself. The icon id also names a menu resource.
    bool create(HINSTANCE instance, HWND window, UINT callbackMessage, std::wstring_view tooltip, HICON icon,
                UINT iconId, bool hidden = false);

    // Takes the callback message: 1 when it concerned this icon and could be served, else 0.
    virtual LRESULT handleTrayMessage(WPARAM iconId, LPARAM mouseMessage);

    bool putIcon();
    bool deleteIcon();
    // Moves the icon to the end of the area.
    bool reinsertIcon();
    bool concealIcon();
    bool revealIcon();

    // Shows the first 127 characters.
    bool changeTooltip(std::wstring_view text);
    bool setTooltipFromResource(UINT stringId);
    // An empty text once the icon is created, null before.
    const wchar_t* tooltipCopy() const { return enabled_ ? L"" : nullptr; }

    // The handle stays the caller's.
    bool changeIcon(HICON icon);
    bool changeIconFromFile(const std::wstring& path);
    bool changeIconFromResource(UINT resourceId);
    // Takes an IDI_ constant.
    bool changeToSystemIcon(const wchar_t* name);
    HICON currentIcon() const { return enabled_ ? record_.hIcon : nullptr; }

    bool changeNotificationWindow(HWND window);
    HWND notificationWindow() const { return record_.hWnd; }
    // The window that receives the menu's commands; null stands for the notification window.
    void changeTargetWindow(HWND window) { targetWindow_ = window; }
    HWND targetWindow() const { return targetWindow_ ? targetWindow_ : record_.hWnd; }
    bool changeCallbackMessage(UINT message);
    UINT callbackMessageId() const { return record_.uCallbackMessage; }

    // The item that is bold in the menu and that a double click stands for. False without a menu resource.
    bool chooseDefaultMenuItem(UINT item, bool byPosition);
    MenuItem defaultMenuItem() const { return defaultItem_; }

    // The handles stay the caller's.
    bool setAnimationIcons(std::span<const HICON> icons);
    bool setAnimationIconsFromResources(UINT first, UINT last);
    // Runs until it is ended or, with a period above 0, until that has passed; then the former icon returns.
    bool startAnimation(UINT delayMs, int periodSeconds);
    bool nextAnimationFrame();
    bool endAnimation();

    static void hideWindowToTray(HWND window);
    static void restoreWindowFromTray(HWND window);
    static bool hideTaskbarButton(HWND window);
    static RECT notificationAreaRect();
    static bool windowAnimationEnabled();

protected:
    // The last word on the popup before it opens.
    virtual void prepareMenu(HMENU) {}

private:
    using UniqueIcon = vemo::Unique<HICON, DestroyIcon>;

    static constexpr UINT_PTR TRAY_ANIMATION_TIMER = 4567;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT handleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void onTaskbarCreated();
    void onSettingChange(WPARAM setting);
    void onAnimationTimer(UINT_PTR timerId);

    void initialize();
    void createHiddenWindow();
    bool notifyShell(DWORD action, UINT flags);
    bool modify(UINT flags);
    void copyTooltip(std::wstring_view text);
    bool changeToLoadedIcon(HANDLE image);
    void readdPendingIcon();
    void addAgain();

    void loadLabels();
    bool showMenu();
    bool postDefaultCommand();

    NOTIFYICONDATAW record_{};
    HINSTANCE instance_ = nullptr;
    vemo::Unique<HWND, DestroyWindow> hiddenWindow_;
    HWND targetWindow_ = nullptr;
    UniqueIcon loadedIcon_;
    bool enabled_ = false;
    bool hidden_ = true;
    bool removed_ = true;
    bool showPending_ = false;

    std::vector<HICON> animationIcons_;
    UINT_PTR animationTimer_ = 0;
    size_t animationFrame_ = 0;
    std::chrono::steady_clock::time_point animationStart_;
    std::chrono::seconds animationPeriod_{};
    HICON savedIcon_ = nullptr;

    MenuItem defaultItem_;
    std::wstring language_;
    std::map<UINT, std::wstring> commandLabels_;
};

}  // namespace tray
