#include "winkit/controls.h"

#include <uxtheme.h>

#include <utility>

namespace winkit {
namespace {

void registerCommonControls(DWORD classes) {
    const INITCOMMONCONTROLSEX request{sizeof(request), classes};
    InitCommonControlsEx(&request);
}

}  // namespace

void Button::create(Widget& parent, Rect bounds, const std::wstring& caption, std::optional<int> id) {
    createChild(parent, WC_BUTTONW, bounds, WS_TABSTOP | BS_PUSHBUTTON, 0, id);
    setText(caption);
}

void Button::handleNotification(UINT code) {
    if (code == BN_CLICKED && onClick) onClick();
}

void CheckBox::create(Widget& parent, Rect bounds, const std::wstring& caption, Font font) {
    createChild(parent, WC_BUTTONW, bounds, WS_TABSTOP | BS_AUTOCHECKBOX);
    font_ = std::move(font);
    send(WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()));
    setText(caption);
}

bool CheckBox::checked() const { return send(BM_GETCHECK) == BST_CHECKED; }

void CheckBox::setChecked(bool checked) { send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }

void CheckBox::handleNotification(UINT code) {
    if (code == BN_CLICKED && onClick) onClick();
}

void GroupBox::create(Widget& parent, Rect bounds, const std::wstring& caption) {
    createChild(parent, WC_BUTTONW, bounds, BS_GROUPBOX);
    setText(caption);
}

void TextBox::create(Widget& parent, Rect bounds, const std::wstring& text, size_t maxLength) {
    createChild(parent, WC_EDITW, bounds, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    send(EM_SETLIMITTEXT, maxLength);
    // The margins would take the room of the last character.
    send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    setText(text);
}

std::optional<LRESULT> TextBox::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CHAR && onCharacter && !onCharacter(static_cast<wchar_t>(wParam))) return 0;
    return std::nullopt;
}

void TextBox::handleNotification(UINT code) {
    if (code == EN_KILLFOCUS && onFocusLost) onFocusLost();
}

void TextView::create(Widget& parent, Rect bounds) {
    createChild(parent, WC_EDITW, bounds, WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE);
}

void TextView::setLines(std::wstring_view text) {
    std::wstring lines;
    for (const wchar_t character : text) {
        if (character == L'\n' && !lines.ends_with(L'\r')) lines += L'\r';
        lines += character;
    }
    setText(lines);
}

std::optional<LRESULT> TextView::handleMessage(UINT message, WPARAM, LPARAM) {
    // Left to itself the control would keep the Tab key, and select its whole text when it gets the focus.
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return std::nullopt;
}

void DropDownList::create(Widget& parent, Rect bounds) {
    createChild(parent, WC_COMBOBOXW, bounds, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
}

void DropDownList::setEntries(const std::vector<std::wstring>& entries) {
    send(CB_RESETCONTENT);
    for (const std::wstring& entry : entries) send(CB_ADDSTRING, 0, entry.c_str());
}

std::optional<size_t> DropDownList::selection() const {
    const LRESULT index = send(CB_GETCURSEL);
    if (index == CB_ERR) return std::nullopt;
    return static_cast<size_t>(index);
}

void DropDownList::select(std::optional<size_t> index) {
    send(CB_SETCURSEL, index.value_or(static_cast<size_t>(CB_ERR)));
}

void DropDownList::handleNotification(UINT code) {
    if (code == CBN_SELENDOK && onChosen) onChosen();
}

void TabSheet::create(Widget& parent, Rect bounds, const std::vector<std::wstring>& captions) {
    registerCommonControls(ICC_TAB_CLASSES);
    createChild(parent, WC_TABCONTROLW, bounds, WS_TABSTOP | TCS_HOTTRACK);
    // A theme would paint the sheet white, and the panels on it would stand out as grey patches.
    SetWindowTheme(handle(), L" ", L" ");
    for (WPARAM index = 0; std::wstring caption : captions) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        send(TCM_INSERTITEMW, index++, &item);
    }
}

Rect TabSheet::pageBounds() const {
    RECT area{};
    GetClientRect(handle(), &area);
    send(TCM_ADJUSTRECT, FALSE, &area);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

void TabSheet::handleNotification(UINT code) {
    if (code == TCN_SELCHANGE && onPageChanged) onPageChanged(static_cast<size_t>(send(TCM_GETCURSEL)));
}

void TreeView::create(Widget& parent, Rect bounds, Font font) {
    registerCommonControls(ICC_TREEVIEW_CLASSES);
    createChild(parent, WC_TREEVIEWW, bounds, WS_TABSTOP, WS_EX_CLIENTEDGE);
    font_ = std::move(font);
    send(WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()));
}

TreeView::Node TreeView::addGroup(const std::wstring& title, const std::vector<std::wstring>& lines) {
    const Node root = append(TVI_ROOT, title);
    for (const std::wstring& line : lines) append(root, line);
    return root;
}

void TreeView::remove(Node node) {
    // To the control, a null item means all items.
    if (node) send(TVM_DELETEITEM, 0, node);
}

TreeView::Node TreeView::append(Node parent, std::wstring text) {
    TVINSERTSTRUCTW insertion{};
    insertion.hParent = parent;
    insertion.hInsertAfter = TVI_LAST;
    insertion.item.mask = TVIF_TEXT;
    insertion.item.pszText = text.data();
    return reinterpret_cast<Node>(send(TVM_INSERTITEMW, 0, &insertion));
}

void TreeView::handleNotification(UINT code) {
    if (code == TVN_SELCHANGEDW && onSelectionChanged) onSelectionChanged();
}

void Panel::create(Widget& parent, Rect bounds, std::function<void(Canvas&)> paint) {
    paint_ = std::move(paint);
    createChild(parent, plainWindowClass(), bounds, 0);
}

std::optional<LRESULT> Panel::handleMessage(UINT message, WPARAM, LPARAM) {
    if (message != WM_PAINT) return std::nullopt;
    Canvas canvas(handle());
    paint_(canvas);
    return 0;
}

}  // namespace winkit
