#include "winkit/application.h"

#include <shellapi.h>

#include <algorithm>

#include "base/boundary.h"
#include "base/files.h"

namespace winkit {

HINSTANCE Application::instance() { return GetModuleHandleW(nullptr); }

std::optional<std::vector<std::wstring>> Application::arguments() const {
    int count = 0;
    const vemo::LocalPtr<wchar_t*> words(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!words || count < 1) return std::nullopt;
    return std::vector<std::wstring>(words.get() + 1, words.get() + count);
}

bool Application::isAlreadyRunning() {
    if (instanceMutex_) return false;
    // In the name of a kernel object a backslash would start a namespace.
    std::wstring name = vemo::module_path();
    std::ranges::replace(name, L'\\', L'_');
    vemo::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    // The mutex of an elevated copy exists but cannot be opened.
    if (const DWORD error = GetLastError(); error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) return true;
    instanceMutex_ = std::move(mutex);
    return false;
}

int Application::run() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd && IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

int start(int (*entry)(Application&)) noexcept {
    return vemo::guarded(-1, [&] {
        Application application;
        return entry(application);
    });
}

}  // namespace winkit
