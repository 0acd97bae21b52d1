// Fonts, bitmaps and the surface that a window paints on.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/handles.h"
#include "winkit/geometry.h"

namespace winkit {

using Font = vemo::Unique<HFONT, DeleteObject>;
using Bitmap = vemo::Unique<HBITMAP, DeleteObject>;

Font createFont(const wchar_t* face, int height, bool underlined);

// Null when the file cannot be loaded.
Bitmap loadBitmap(const std::wstring& path);

// One paint of a window. Texts start out black on the button-face colour.
class Canvas {
public:
    explicit Canvas(HWND window);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Keeps the font for as long as it is selected. A null font stands for the one that the canvas began with.
    void selectFont(Font font);
    void setTextColor(COLORREF color);
    void setTransparentBackground();

    void drawText(Point origin, std::wstring_view text);
    // Draws the bitmap in its own size; a null bitmap draws nothing.
    void drawBitmap(Point origin, const Bitmap& bitmap);

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
    HGDIOBJ firstFont_;
    Font font_;
};

}  // namespace winkit
