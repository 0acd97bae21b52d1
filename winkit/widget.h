// What windows and controls have in common: one Win32 window, and the messages that it receives.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <type_traits>

#include "winkit/geometry.h"

namespace winkit {

// A widget starts without a window and gets one from the create() of its class. A top-level window goes with its
// widget and takes its controls along. All calls belong on the thread that created the window.
class Widget {
public:
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    HWND handle() const { return handle_; }
    Size clientSize() const;
    std::wstring text() const;

    void setText(const std::wstring& text);
    void setVisible(bool visible);
    // A control that is disabled while it has the focus passes the focus on, so the keyboard keeps working.
    void setEnabled(bool enabled);
    // Puts the widget behind its siblings, which also makes it the last stop of the Tab key.
    void sendToBack();
    // Paints the widget and its controls anew before it returns.
    void repaint();
    // Ends a top-level window before its widget goes. No event of the window is raised any more.
    void destroy();

protected:
    Widget() = default;

    // The class name of windows that have no behaviour of their own; registers the class on first use.
    static const wchar_t* plainWindowClass();

    // Takes a new window over. Throws std::system_error when its creation failed.
    void attach(HWND window);
    // Creates a visible child window. Without an id it gets one that is unique in the program.
    void createChild(Widget& parent, const wchar_t* windowClass, Rect bounds, DWORD style, DWORD exStyle = 0,
                     std::optional<int> id = std::nullopt);

    template <typename LParam = LPARAM> LRESULT send(UINT message, WPARAM wParam = 0, LParam lParam = {}) const {
        if constexpr (std::is_pointer_v<LParam>) {
            return SendMessageW(handle_, message, wParam, reinterpret_cast<LPARAM>(lParam));
        } else {
            return SendMessageW(handle_, message, wParam, lParam);
        }
    }

    // The answer to a message, or nothing to leave it to the window's class.
    virtual std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification that this control sent to its parent, with WM_COMMAND or WM_NOTIFY.
    virtual void handleNotification(UINT code);

private:
    static LRESULT CALLBACK dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR widget) noexcept;
    static bool reflectNotification(UINT message, WPARAM wParam, LPARAM lParam);
    void detach();

    HWND handle_ = nullptr;
};

}  // namespace winkit
