// The life of the icon, and what the shell is told about it.
#include "tray/icon/system_tray.h"

#include <iterator>
#include <utility>

#include "base/boundary.h"
#include "base/thread.h"
#include "tray/network/tooltip.h"

namespace tray {
namespace {

constexpr wchar_t kWindowClass[] = L"TrayIconClass";
constexpr UINT kCreationFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

const UINT kTaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

// The object that the window procedure serves: the one initialised last.
CSystemTray* served = nullptr;

bool hasNotificationArea() { return LOBYTE(GetVersion()) >= 4; }

}  // namespace

CSystemTray::CSystemTray() { initialize(); }

CSystemTray::CSystemTray(HINSTANCE instance, HWND window, UINT callbackMessage, std::wstring_view tooltip, HICON icon,
                         UINT iconId, bool hidden)
    : CSystemTray() {
    create(instance, window, callbackMessage, tooltip, icon, iconId, hidden);
}

CSystemTray::~CSystemTray() {
    deleteIcon();
    if (served == this) served = nullptr;
}

void CSystemTray::initialize() {
    served = this;
    vemo::start_detached(trayTooltipThread);
    loadLabels();
}

bool CSystemTray::create(HINSTANCE instance, HWND window, UINT callbackMessage, std::wstring_view tooltip, HICON icon,
                         UINT iconId, bool hidden) {
    enabled_ = hasNotificationArea();
    if (!enabled_) return false;
    instance_ = instance;
    createHiddenWindow();

    record_.cbSize = NOTIFYICONDATAW_V2_SIZE;
    record_.hWnd = window ? window : hiddenWindow_.get();
    record_.uID = iconId;
    record_.uCallbackMessage = callbackMessage;
    record_.hIcon = icon;
    copyTooltip(tooltip);
    targetWindow_ = record_.hWnd;
    return hidden || putIcon();
}

void CSystemTray::createHiddenWindow() {
    const WNDCLASSEXW windowClass{.cbSize = sizeof windowClass,
                                  .style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                  .lpfnWndProc = windowProc,
                                  .hInstance = instance_,
                                  .lpszClassName = kWindowClass};
    RegisterClassExW(&windowClass);
    // A top-level window, because only those receive the taskbar's broadcasts.
    hiddenWindow_.reset(CreateWindowExW(0, kWindowClass, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, nullptr, nullptr, instance_, nullptr));
}

bool CSystemTray::notifyShell(DWORD action, UINT flags) {
    record_.uFlags = flags;
    return Shell_NotifyIconW(action, &record_);
}

bool CSystemTray::modify(UINT flags) { return hidden_ || notifyShell(NIM_MODIFY, flags); }

bool CSystemTray::putIcon() {
    deleteIcon();
    if (!enabled_) return false;
    if (notifyShell(NIM_ADD, kCreationFlags)) {
        hidden_ = removed_ = false;
    } else {
        showPending_ = true;
    }
    return !removed_;
}

bool CSystemTray::deleteIcon() {
    showPending_ = false;
    if (enabled_ && !removed_ && notifyShell(NIM_DELETE, 0)) hidden_ = removed_ = true;
    return removed_;
}

bool CSystemTray::reinsertIcon() { return putIcon(); }

bool CSystemTray::concealIcon() {
    if (!removed_ && !hidden_) deleteIcon();
    return hidden_;
}

bool CSystemTray::revealIcon() {
    if (removed_) return putIcon();
    if (hidden_) putIcon();
    return !hidden_;
}

void CSystemTray::readdPendingIcon() {
    if (showPending_ && !hidden_) addAgain();
}

// A new taskbar, after the shell has restarted, knows none of the icons of before.
void CSystemTray::onTaskbarCreated() {
    if (enabled_ && (showPending_ || !removed_)) addAgain();
}

// An area that refuses leaves the icon pending, so that the next chance adds it.
void CSystemTray::addAgain() {
    if (notifyShell(NIM_ADD, kCreationFlags)) {
        hidden_ = removed_ = showPending_ = false;
    } else {
        showPending_ = true;
    }
}

void CSystemTray::copyTooltip(std::wstring_view text) {
    record_.szTip[text.copy(record_.szTip, std::size(record_.szTip) - 1)] = L'\0';
}

bool CSystemTray::changeTooltip(std::wstring_view text) {
    if (!enabled_) return false;
    copyTooltip(text);
    return modify(NIF_TIP);
}

bool CSystemTray::setTooltipFromResource(UINT stringId) {
    decltype(record_.szTip) text{};
    LoadStringW(instance_, stringId, text, std::size(text));
    return changeTooltip(text);
}

bool CSystemTray::changeIcon(HICON icon) {
    if (!enabled_) return false;
    record_.hIcon = icon;
    return modify(NIF_ICON);
}

// The record goes on naming the icon, so it has to live until another one is loaded.
bool CSystemTray::changeToLoadedIcon(HANDLE image) {
    if (!image) return false;
    const UniqueIcon previous = std::exchange(loadedIcon_, UniqueIcon(static_cast<HICON>(image)));
    if (previous && savedIcon_ == previous.get()) savedIcon_ = loadedIcon_.get();
    return changeIcon(loadedIcon_.get());
}

bool CSystemTray::changeIconFromFile(const std::wstring& path) {
    return changeToLoadedIcon(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

bool CSystemTray::changeIconFromResource(UINT resourceId) {
    return changeToLoadedIcon(LoadImageW(instance_, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
}

bool CSystemTray::changeToSystemIcon(const wchar_t* name) { return changeIcon(LoadIconW(nullptr, name)); }

bool CSystemTray::changeNotificationWindow(HWND window) {
    if (!enabled_ || !IsWindow(window)) return false;
    record_.hWnd = window;
    return modify(0);
}

bool CSystemTray::changeCallbackMessage(UINT message) {
    if (!enabled_) return false;
    record_.uCallbackMessage = message;
    return modify(NIF_MESSAGE);
}

void CSystemTray::onSettingChange(WPARAM setting) {
    if (setting == SPI_SETWORKAREA) readdPendingIcon();
}

LRESULT CSystemTray::handleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTaskbarCreated) {
        onTaskbarCreated();
    } else if (message == WM_TIMER && wParam == TRAY_ANIMATION_TIMER) {
        onAnimationTimer(wParam);
    } else if (message == WM_SETTINGCHANGE) {
        onSettingChange(wParam);
    } else if (message == record_.uCallbackMessage) {
        return handleTrayMessage(wParam, lParam);
    } else {
        return DefWindowProcW(hiddenWindow_.get(), message, wParam, lParam);
    }
    return 0;
}

LRESULT CALLBACK CSystemTray::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (!served || window != served->hiddenWindow_.get()) return DefWindowProcW(window, message, wParam, lParam);
    return vemo::guarded(0, [&] { return served->handleWindowMessage(message, wParam, lParam); });
}

}  // namespace tray
