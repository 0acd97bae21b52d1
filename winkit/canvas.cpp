#include "winkit/canvas.h"

#include <utility>

namespace winkit {

Font createFont(const wchar_t* face, int height, bool underlined) {
    return Font(CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, underlined, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face));
}

Bitmap loadBitmap(const std::wstring& path) {
    return Bitmap(static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
}

Canvas::Canvas(HWND window)
    : window_(window), dc_(BeginPaint(window, &paint_)), firstFont_(GetCurrentObject(dc_, OBJ_FONT)) {
    SetBkColor(dc_, GetSysColor(COLOR_BTNFACE));
}

Canvas::~Canvas() {
    SelectObject(dc_, firstFont_);
    EndPaint(window_, &paint_);
}

void Canvas::selectFont(Font font) {
    // In this order, because GDI does not delete a font that is still selected.
    SelectObject(dc_, font ? font.get() : firstFont_);
    font_ = std::move(font);
}

void Canvas::setTextColor(COLORREF color) { SetTextColor(dc_, color); }

void Canvas::setTransparentBackground() { SetBkMode(dc_, TRANSPARENT); }

void Canvas::drawText(Point origin, std::wstring_view text) {
    TextOutW(dc_, origin.x, origin.y, text.data(), static_cast<int>(text.size()));
}

void Canvas::drawBitmap(Point origin, const Bitmap& bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap.get(), sizeof(info), &info)) return;
    const vemo::Unique<HDC, DeleteDC> source(CreateCompatibleDC(dc_));
    if (!source) return;
    const HGDIOBJ previous = SelectObject(source.get(), bitmap.get());
    BitBlt(dc_, origin.x, origin.y, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
    SelectObject(source.get(), previous);
}

}  // namespace winkit
