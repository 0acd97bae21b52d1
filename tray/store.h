// The console's use of the setup store. Every failure is logged here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cfgstore/client/session.h"

namespace tray {

constexpr wchar_t kLanguagePath[] = L"userinterface.language";
constexpr wchar_t kDefaultLanguage[] = L"en_US";

// A read-only session. On one that could not be opened, every read fails at once.
class Store : public vemo::cfg::Session {
public:
    Store();

    std::optional<std::wstring> read(const std::wstring& path,
                                     const wchar_t* failure = L"Can not get value from cfgstored!");
    std::wstring readLanguage() { return read(kLanguagePath).value_or(kDefaultLanguage); }

    // The translated label, else the English one, else the fallback.
    std::wstring label(const wchar_t* key, const std::wstring& language, const wchar_t* fallback) const;
};

struct Setting {
    const wchar_t* path;
    std::wstring value;
};

// Stores all of the settings in one transaction, or none of them.
[[nodiscard]] bool storeSettings(const std::vector<Setting>& settings);

}  // namespace tray
