// The window that covers all displays. It stays on top, lets the mouse through and never takes the focus.
#pragma once

#include "base/handles.h"
#include "tools/ShadowVeil/picture.h"

namespace veil {

using Bitmap = vemo::Unique<HBITMAP, DeleteObject>;

// Null when the file cannot be loaded.
Bitmap loadPictureBitmap(const QString& path);

struct Overlay {
    Bitmap picture;  // without one the window is black only
    ZoomMode zoomMode;
};

// The overlay must outlive the window, whose end also ends the application's event loop.
[[nodiscard]] bool createOverlayWindow(Overlay& overlay);

}  // namespace veil
