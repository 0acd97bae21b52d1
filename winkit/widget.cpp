#include "winkit/widget.h"

#include <commctrl.h>

#include <map>
#include <system_error>

#include "base/boundary.h"
#include "winkit/application.h"

namespace winkit {
namespace {

constexpr UINT_PTR kSubclassId = 1;

// A notification may name any window, so its sender is looked up rather than trusted.
std::map<HWND, Widget*> attachedWidgets;

int nextControlId() {
    static int id = 1000;
    return id++;
}

}  // namespace

Widget::~Widget() { destroy(); }

void Widget::destroy() {
    if (!handle_) return;
    const HWND window = handle_;
    detach();
    // Destroying a control here would move the focus, and so call handlers of a window that is half taken apart.
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) DestroyWindow(window);
}

Size Widget::clientSize() const {
    RECT area{};
    GetClientRect(handle_, &area);
    return {area.right, area.bottom};
}

std::wstring Widget::text() const {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Widget::setText(const std::wstring& text) { SetWindowTextW(handle_, text.c_str()); }

void Widget::setVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE); }

void Widget::setEnabled(bool enabled) {
    if (!enabled && GetFocus() == handle_) SetFocus(GetNextDlgTabItem(GetParent(handle_), handle_, FALSE));
    EnableWindow(handle_, enabled);
}

void Widget::sendToBack() { SetWindowPos(handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

void Widget::repaint() {
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

const wchar_t* Widget::plainWindowClass() {
    static constexpr wchar_t kName[] = L"WinkitWindow";
    [[maybe_unused]] static const ATOM registered = [] {
        WNDCLASSW windowClass{};
        // Unlike the dialog procedure, this one gives an activated window the focus itself.
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = Application::instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kName;
        return RegisterClassW(&windowClass);
    }();
    return kName;
}

void Widget::attach(HWND window) {
    if (!window || !SetWindowSubclass(window, dispatch, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot create a window");
    }
    handle_ = window;
    attachedWidgets[window] = this;
}

void Widget::detach() {
    RemoveWindowSubclass(handle_, dispatch, kSubclassId);
    attachedWidgets.erase(handle_);
    handle_ = nullptr;
}

void Widget::createChild(Widget& parent, const wchar_t* windowClass, Rect bounds, DWORD style, DWORD exStyle,
                         std::optional<int> id) {
    const auto idAsMenu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id ? *id : nextControlId()));
    attach(CreateWindowExW(exStyle, windowClass, L"", style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, bounds.left,
                           bounds.top, bounds.width, bounds.height, parent.handle(), idAsMenu, Application::instance(),
                           nullptr));
    send(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)));
}

std::optional<LRESULT> Widget::handleMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

void Widget::handleNotification(UINT) {}

bool Widget::reflectNotification(UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message != WM_COMMAND && message != WM_NOTIFY) || lParam == 0) return false;
    const NMHDR source = message == WM_NOTIFY ? *reinterpret_cast<const NMHDR*>(lParam)
                                              : NMHDR{reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam)};
    const auto control = attachedWidgets.find(source.hwndFrom);
    if (control == attachedWidgets.end()) return false;
    control->second->handleNotification(source.code);
    return true;
}

LRESULT CALLBACK Widget::dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR widget) noexcept {
    Widget& self = *reinterpret_cast<Widget*>(widget);
    if (message == WM_NCDESTROY) self.detach();
    const auto answer = vemo::guarded(0, [&]() -> std::optional<LRESULT> {
        if (reflectNotification(message, wParam, lParam)) return 0;
        return self.handleMessage(message, wParam, lParam);
    });
    return answer ? *answer : DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace winkit
