#include "tray/store.h"

#include "hostutil/label.h"
#include "tray/log.h"

namespace tray {

Store::Store() {
    if (!*this) xplogErr(kLogName, L"getsetup_open(&gs, GETSETUP_MODE_READONLY) failed");
}

std::optional<std::wstring> Store::read(const std::wstring& path, const wchar_t* failure) {
    if (const auto value = get(path)) return *value;
    xplogErr(kLogName, L"%s", failure);
    return std::nullopt;
}

std::wstring Store::label(const wchar_t* key, const std::wstring& language, const wchar_t* fallback) const {
    // getLabel would wait ten seconds for a store that is down, and that for every label.
    return *this ? getLabel(key, language.c_str(), fallback) : fallback;
}

bool storeSettings(const std::vector<Setting>& settings) {
    vemo::cfg::Transaction change;
    const auto succeeded = [&](vemo::cfg::Status status, const wchar_t* step) {
        if (!status) xplogErr(kLogName, L"Settings not stored (%s): %S", step, change.describe(status.code()).c_str());
        return static_cast<bool>(status);
    };
    if (!succeeded(change.started(), L"start")) return false;
    for (const Setting& setting : settings) {
        if (!succeeded(change.set(setting.path, setting.value), setting.path)) return false;
    }
    return succeeded(change.commit(), L"commit");
}

}  // namespace tray
