// Any program of the user: it shows a window in the foreground, and ends with the session.
#include <windows.h>

int wmain() {
    SetForegroundWindow(
        CreateWindowW(L"STATIC", L"front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr));
    for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0;) DispatchMessageW(&message);
    return 0;
}
