// The standard controls. Each is created visible; an event is a public member that the owner may assign.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "winkit/canvas.h"
#include "winkit/widget.h"

namespace winkit {

class Button : public Widget {
public:
    // The Enter key presses a button with the id IDOK, the Escape key one with IDCANCEL.
    void create(Widget& parent, Rect bounds, const std::wstring& caption, std::optional<int> id = std::nullopt);

    std::function<void()> onClick;

private:
    void handleNotification(UINT code) override;
};

class CheckBox : public Widget {
public:
    void create(Widget& parent, Rect bounds, const std::wstring& caption, Font font);
    bool checked() const;
    void setChecked(bool checked);

    std::function<void()> onClick;

private:
    void handleNotification(UINT code) override;

    Font font_;
};

// Create it after the controls that it surrounds, or send it behind them.
class GroupBox : public Widget {
public:
    void create(Widget& parent, Rect bounds, const std::wstring& caption);
};

// One line for the user to edit.
class TextBox : public Widget {
public:
    void create(Widget& parent, Rect bounds, const std::wstring& text, size_t maxLength);

    // False swallows a typed character.
    std::function<bool(wchar_t)> onCharacter;
    std::function<void()> onFocusLost;

private:
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void handleNotification(UINT code) override;
};

// Many lines for the user to read and scroll.
class TextView : public Widget {
public:
    void create(Widget& parent, Rect bounds);
    // A bare line feed ends a line too.
    void setLines(std::wstring_view text);

private:
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Unsorted and without an edit field. The height of its bounds includes the opened list.
class DropDownList : public Widget {
public:
    void create(Widget& parent, Rect bounds);
    // Replaces the entries; none is selected afterwards.
    void setEntries(const std::vector<std::wstring>& entries);
    std::optional<size_t> selection() const;
    void select(std::optional<size_t> index);

    // The user confirmed a choice.
    std::function<void()> onChosen;

private:
    void handleNotification(UINT code) override;
};

// The row of tabs and the frame below it. The controls of the pages are its siblings and lie in front of it.
class TabSheet : public Widget {
public:
    void create(Widget& parent, Rect bounds, const std::vector<std::wstring>& captions);
    // The area below the tabs, in the sheet's own coordinates.
    Rect pageBounds() const;

    std::function<void(size_t page)> onPageChanged;

private:
    void handleNotification(UINT code) override;
};

// Groups of lines, without connecting lines or expand buttons.
class TreeView : public Widget {
public:
    using Node = HTREEITEM;

    void create(Widget& parent, Rect bounds, Font font);
    // Appends a collapsed root with its children.
    Node addGroup(const std::wstring& title, const std::vector<std::wstring>& lines);
    // A null node removes nothing.
    void remove(Node node);

    std::function<void()> onSelectionChanged;

private:
    Node append(Node parent, std::wstring text);
    void handleNotification(UINT code) override;

    Font font_;
};

// A borderless area that its owner paints.
class Panel : public Widget {
public:
    void create(Widget& parent, Rect bounds, std::function<void(Canvas&)> paint);

private:
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::function<void(Canvas&)> paint_;
};

}  // namespace winkit
