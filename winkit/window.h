// Top-level windows: one that the program fills with controls, and one that comes from a dialog resource.
#pragma once

#include <functional>
#include <map>

#include "winkit/canvas.h"
#include "winkit/widget.h"

namespace winkit {

// Of the primary screen; zero when Windows does not tell.
Size screenSize();

// Derive from it and override the events of interest.
class Window : public Widget {
public:
    // Makes the window visible and brings it to the front.
    void show();
    void hide();

protected:
    // Creates the window hidden, with the icons of the given icon resource.
    void create(const std::wstring& title, Rect bounds, int iconId, DWORD style = WS_OVERLAPPEDWINDOW);
    // Changes the frame and keeps the window's outer size.
    void changeFrame(DWORD removedStyles, DWORD addedExStyles = 0);

    // The window exists and has no controls yet.
    virtual void onCreate() {}
    // False refuses the close.
    virtual bool onClosing() { return true; }
    // The window itself received the focus, as it does at every activation.
    virtual void onFocus() {}
    virtual void onPaint(Canvas&) {}

private:
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A modeless dialog with a message map.
class Dialog : public Widget {
protected:
    using MessageHandler = std::function<LRESULT(LPARAM, WPARAM)>;

    void create(int resourceId);
    void bindMessage(UINT message, MessageHandler handler);
    void bindCommand(UINT id, std::function<void()> handler);

private:
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::map<UINT, MessageHandler> messages_;
    std::map<UINT, std::function<void()>> commands_;
};

}  // namespace winkit
