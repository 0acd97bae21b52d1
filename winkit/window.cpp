#include "winkit/window.h"

#include <utility>

#include "winkit/application.h"

namespace winkit {
namespace {

// A shared icon belongs to the module and is never destroyed.
HANDLE sharedIcon(int id, int sizeMetric) {
    const int size = GetSystemMetrics(sizeMetric);
    return LoadImageW(Application::instance(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED);
}

// Enter presses the push button that has the focus, and otherwise the OK button.
int buttonOfEnterKey() {
    const HWND focus = GetFocus();
    const bool isButton = SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    return isButton ? GetDlgCtrlID(focus) : IDOK;
}

INT_PTR CALLBACK ignoreDialogMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

Size screenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void Window::show() {
    setVisible(true);
    SetForegroundWindow(handle());
}

void Window::hide() { setVisible(false); }

void Window::create(const std::wstring& title, Rect bounds, int iconId, DWORD style) {
    attach(CreateWindowExW(0, plainWindowClass(), title.c_str(), style, bounds.left, bounds.top, bounds.width,
                           bounds.height, nullptr, nullptr, Application::instance(), nullptr));
    onCreate();
    send(WM_SETICON, ICON_BIG, sharedIcon(iconId, SM_CXICON));
    send(WM_SETICON, ICON_SMALL, sharedIcon(iconId, SM_CXSMICON));
}

void Window::changeFrame(DWORD removedStyles, DWORD addedExStyles) {
    SetWindowLongW(handle(), GWL_EXSTYLE, GetWindowLongW(handle(), GWL_EXSTYLE) | static_cast<LONG>(addedExStyles));
    SetWindowLongW(handle(), GWL_STYLE, GetWindowLongW(handle(), GWL_STYLE) & ~static_cast<LONG>(removedStyles));
    SetWindowPos(handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<LRESULT> Window::handleMessage(UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_CLOSE:
            if (onClosing()) return std::nullopt;
            return 0;
        case WM_SETFOCUS:
            onFocus();
            return 0;
        case WM_PAINT: {
            Canvas canvas(handle());
            onPaint(canvas);
            return 0;
        }
        case DM_GETDEFID:
            return MAKELRESULT(buttonOfEnterKey(), DC_HASDEFID);
        default:
            return std::nullopt;
    }
}

void Dialog::create(int resourceId) {
    attach(CreateDialogParamW(Application::instance(), MAKEINTRESOURCEW(resourceId), nullptr, ignoreDialogMessage, 0));
}

void Dialog::bindMessage(UINT message, MessageHandler handler) { messages_[message] = std::move(handler); }

void Dialog::bindCommand(UINT id, std::function<void()> handler) { commands_[id] = std::move(handler); }

std::optional<LRESULT> Dialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto bound = messages_.find(message); bound != messages_.end()) return bound->second(lParam, wParam);
    const auto command = message == WM_COMMAND ? commands_.find(LOWORD(wParam)) : commands_.end();
    if (command == commands_.end()) return std::nullopt;
    command->second();
    return 0;
}

}  // namespace winkit
