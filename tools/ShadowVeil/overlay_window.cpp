#include "tools/ShadowVeil/overlay_window.h"

#include <QCoreApplication>

namespace veil {
namespace {

constexpr wchar_t kWindowName[] = L"blackscreen";
constexpr UINT_PTR kStayOnTopTimer = 100;
constexpr UINT kStayOnTopIntervalMs = 10;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void drawPicture(HDC target, QSize window, const Overlay& overlay) {
    BITMAP info{};
    const vemo::Unique<HDC, DeleteDC> source(CreateCompatibleDC(target));
    if (!source || !GetObjectW(overlay.picture.get(), sizeof info, &info)) return;
    const QRect place = placePicture({info.bmWidth, info.bmHeight}, window, overlay.zoomMode);
    const HGDIOBJ previous = SelectObject(source.get(), overlay.picture.get());
    SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, place.x(), place.y(), place.width(), place.height(), source.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
    SelectObject(source.get(), previous);
}

void paintOverlay(HWND window, HDC dc, COLORREF colour) {
    RECT area{};
    if (!dc || GetClipBox(dc, &area) == ERROR || IsRectEmpty(&area)) return;
    GetWindowRect(window, &area);
    OffsetRect(&area, -area.left, -area.top);
    const vemo::Unique<HBRUSH, DeleteObject> brush(CreateSolidBrush(colour));
    FillRect(dc, &area, brush.get());

    const auto* overlay = reinterpret_cast<const Overlay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (overlay && overlay->picture) drawPicture(dc, {area.right, area.bottom}, *overlay);
}

LRESULT CALLBACK overlayWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_CREATE:
            SetTimer(window, kStayOnTopTimer, kStayOnTopIntervalMs, nullptr);
            return 0;
        case WM_TIMER:
            if (wParam == kStayOnTopTimer) {
                SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            return 0;
        case WM_ERASEBKGND:
            paintOverlay(window, reinterpret_cast<HDC>(wParam), kBlack);
            return 1;
        case WM_CTLCOLORSTATIC:
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        case WM_DESTROY:
            KillTimer(window, kStayOnTopTimer);
            QCoreApplication::exit(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void registerWindowClass() {
    const WNDCLASSW windowClass{.style = CS_HREDRAW | CS_VREDRAW,
                                .lpfnWndProc = overlayWndProc,
                                .hInstance = GetModuleHandleW(nullptr),
                                .hIcon = LoadIconW(nullptr, IDI_APPLICATION),
                                .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                                .hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                                .lpszClassName = kWindowName};
    RegisterClassW(&windowClass);
}

// Only a layered window lets the mouse through. Any other would lock the viewer out, so it stays hidden.
void showIfLayered(HWND window) {
    const auto setLayeredAttributes = vemo::find_export<decltype(&SetLayeredWindowAttributes)>(
        GetModuleHandleW(L"user32"), "SetLayeredWindowAttributes");
    if (!setLayeredAttributes) return;
    constexpr LONG kStyles = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | kStyles);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    setLayeredAttributes(window, kWhite, 255, LWA_ALPHA);
}

}  // namespace

Bitmap loadPictureBitmap(const QString& path) {
    const HANDLE image = LoadImageW(nullptr, path.toStdWString().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    return Bitmap(static_cast<HBITMAP>(image));
}

bool createOverlayWindow(Overlay& overlay) {
    registerWindowClass();
    const QRect screen(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const HWND window = CreateWindowExW(
        0, kWindowName, kWindowName, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, CW_USEDEFAULT,
        CW_USEDEFAULT, screen.width(), screen.height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return false;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&overlay));
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~(WS_THICKFRAME | WS_DLGFRAME));
    showIfLayered(window);
    return SetWindowPos(window, HWND_TOPMOST, screen.x(), screen.y(), screen.width(), screen.height(),
                        SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

}  // namespace veil
