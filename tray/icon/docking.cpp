// Moves a window into the notification area and back.
#include <iterator>
#include <optional>

#include "tray/icon/system_tray.h"

namespace tray {
namespace {

// A window that has this hidden one for its parent has no taskbar button.
HWND parkingWindow = nullptr;

RECT windowRect(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    return bounds;
}

bool hasClass(HWND window, std::wstring_view name) {
    wchar_t actual[256]{};
    GetClassNameW(window, actual, std::size(actual));
    return actual == name;
}

BOOL CALLBACK narrowToIcons(HWND child, LPARAM areaAddress) {
    RECT& area = *reinterpret_cast<RECT*>(areaAddress);
    if (hasClass(child, L"TrayNotifyWnd")) area = windowRect(child);
    if (!hasClass(child, L"TrayClockWClass")) return TRUE;

    // In an upright taskbar the clock stands above the icons, otherwise to their right.
    const RECT clock = windowRect(child);
    if (clock.bottom < area.bottom - 5) {
        area.top = clock.bottom;
    } else {
        area.right = clock.left;
    }
    return FALSE;
}

std::optional<RECT> areaOfTaskbarWindow() {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) return std::nullopt;
    RECT area = windowRect(taskbar);
    EnumChildWindows(taskbar, narrowToIcons, reinterpret_cast<LPARAM>(&area));
    return area;
}

std::optional<RECT> endOfTaskbar() {
    APPBARDATA taskbar{.cbSize = sizeof taskbar};
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar)) return std::nullopt;
    const RECT& bar = taskbar.rc;
    if (taskbar.uEdge == ABE_LEFT || taskbar.uEdge == ABE_RIGHT) {
        return RECT{bar.left, bar.bottom - 100, bar.right, bar.bottom - 16};
    }
    return RECT{bar.right - 100, bar.top, bar.right - 16, bar.bottom};
}

RECT cornerOfWorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return {work.right - 150, work.bottom - 30, work.right, work.bottom};
}

void animateCaption(HWND window, const RECT& from, const RECT& to) {
    DrawAnimatedRects(window, IDANI_CAPTION, &from, &to);
}

}  // namespace

bool CSystemTray::windowAnimationEnabled() {
    ANIMATIONINFO animation{.cbSize = sizeof animation};
    return SystemParametersInfoW(SPI_GETANIMATION, sizeof animation, &animation, 0) && animation.iMinAnimate;
}

RECT CSystemTray::notificationAreaRect() {
    if (const auto area = areaOfTaskbarWindow()) return *area;
    return endOfTaskbar().value_or(cornerOfWorkArea());
}

bool CSystemTray::hideTaskbarButton(HWND window) {
    if (!parkingWindow) {
        parkingWindow = CreateWindowExW(0, L"Static", L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    }
    return parkingWindow && SetParent(window, parkingWindow);
}

void CSystemTray::hideWindowToTray(HWND window) {
    if (windowAnimationEnabled()) animateCaption(window, windowRect(window), notificationAreaRect());
    hideTaskbarButton(window);
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_VISIBLE);
}

void CSystemTray::restoreWindowFromTray(HWND window) {
    SetParent(window, nullptr);
    if (windowAnimationEnabled()) animateCaption(window, notificationAreaRect(), windowRect(window));
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_VISIBLE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
    // The taskbar button only comes back with a change of the active window.
    if (parkingWindow) SetActiveWindow(parkingWindow);
    SetActiveWindow(window);
    SetForegroundWindow(window);
}

}  // namespace tray
