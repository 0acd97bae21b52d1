#include "logon/LogonSplash/message_workers.h"

#include <functional>

#include "hostutil/convenience.h"
#include "logon/common/splash_channel.h"

namespace vemo::logon {
namespace {

constexpr Log kLog{L"LogonSplash"};
constexpr DWORD kRetryPauseMs = 500;

using Listener = std::function<void(QString)>;

// Returns when the key can no longer be watched, as after its deletion.
void follow(HKEY key, const wchar_t* name, const Listener& listener) {
    const UniqueHandle changed = make_event();
    constexpr DWORD kChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
    // The notification is armed before the read, so that no text can slip in between.
    while (ResetEvent(changed.get()) &&
           RegNotifyChangeKeyValue(key, TRUE, kChanges, changed.get(), TRUE) == ERROR_SUCCESS) {
        const std::wstring text = splash_text(name);
        if (!text.empty()) listener(QString::fromStdWString(text));
        WaitForSingleObject(changed.get(), INFINITE);
    }
}

[[noreturn]] void watch(const wchar_t* name, const Listener& listener) {
    for (;; Sleep(kRetryPauseMs)) {
        UniqueKey key = open_key(HKEY_LOCAL_MACHINE, kSplashKey, KEY_NOTIFY, kSplashView);
        if (!key) {
            kLog.error(L"RegOpenKeyEx failed! LastError: %i", GetLastError());
            continue;
        }
        follow(key.get(), name, listener);
        if (const LSTATUS error = RegCloseKey(key.release())) kLog.error(L"RegCloseKey failed! LastError: %i", error);
    }
}

}  // namespace
}  // namespace vemo::logon

void ErrorMessageWorker::run() {
    vemo::logon::watch(vemo::logon::kErrorMessage, [this](const QString& text) { emit onErrorMessageChanged(text); });
}

void SystemMessageWorker::run() {
    vemo::logon::watch(vemo::logon::kSystemMessage, [this](const QString& text) { emit onSystemMessageChanged(text); });
}
