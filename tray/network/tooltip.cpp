#include "tray/network/tooltip.h"

#include <windows.h>

#include <iterator>
#include <mutex>

#include "base/boundary.h"
#include "tray/network/adapter_query.h"

namespace tray {
namespace {

constexpr DWORD kRefreshMs = 5000;

// An array, because the thread outlives static destructors.
wchar_t sharedText[4096];
std::mutex sharedTextLock;

void publish(const std::wstring& text) {
    const std::lock_guard lock(sharedTextLock);
    sharedText[text.copy(sharedText, std::size(sharedText) - 1)] = L'\0';
}

}  // namespace

void trayTooltipThread() {
    AdapterQuery adapters;
    for (;;) {
        vemo::guarded([&] { publish(composeTooltip(adapters.list())); });
        Sleep(kRefreshMs);
    }
}

std::wstring trayTooltipText() {
    const std::lock_guard lock(sharedTextLock);
    return sharedText;
}

}  // namespace tray
