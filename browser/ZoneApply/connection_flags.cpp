#include "base/registry.h"
#include "base/text.h"
#include "browser/ZoneApply/steps.h"
#include "cfgstore/client/session.h"

namespace zoneapply {

namespace {

constexpr wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr wchar_t kDefault[] = L"DefaultConnectionSettings";
// The byte of the flags in the record; all else of it is Windows's and stays as it was.
constexpr size_t kFlagsAt = 8;

enum ConnectionFlag : unsigned char { kDirect = 1, kProxy = 2, kAutoconfig = 4, kAutodetect = 8 };

struct ProxySettings {
    std::wstring autodetect;
    std::wstring enable;
    std::wstring autoconfig_url;
};

std::optional<ProxySettings> read_proxy_settings() {
    vemo::cfg::Session store;
    if (!store) {
        kLog.error(L"Can not connect to cfgstored!");
        return std::nullopt;
    }
    ProxySettings settings;
    const std::pair<const wchar_t*, std::wstring*> keys[] = {
        {L"sessions.web.proxy.autodetectsettings", &settings.autodetect},
        {L"sessions.web.proxy.enable", &settings.enable},
        {L"sessions.web.proxy.proxy_autoconfig_url", &settings.autoconfig_url},
    };
    for (const auto& [key, value] : keys) {
        const auto read = store.get(std::wstring(key));
        if (!read) {
            kLog.error(L"Can not get value %s!", key);
            return std::nullopt;
        }
        *value = *read;
    }
    return settings;
}

unsigned char flags_of(const ProxySettings& settings) {
    unsigned char flags = kDirect;
    if (vemo::equals_nocase(settings.enable, L"true")) flags |= kProxy;
    if (!settings.autoconfig_url.empty()) flags |= kAutoconfig;
    if (vemo::equals_nocase(settings.autodetect, L"true")) flags |= kAutodetect;
    return flags;
}

}  // namespace

bool apply_connection_flags() {
    const auto settings = read_proxy_settings();
    if (!settings) return false;

    std::optional<vemo::RegValue> record = vemo::read_value(HKEY_CURRENT_USER, kConnections, kDefault);
    if (!record) {
        kLog.error(L"Can not get DefaultConnectionSettings err:  0x%08x!", GetLastError());
        return false;
    }
    if (record->bytes.size() <= kFlagsAt) {
        kLog.error(L"Can not get DefaultConnectionSettings err:  0x%08x!", static_cast<DWORD>(ERROR_INVALID_DATA));
        return false;
    }
    record->bytes[kFlagsAt] = static_cast<char>(flags_of(*settings));
    if (const LSTATUS result = vemo::write_value(HKEY_CURRENT_USER, kConnections, kDefault, *record)) {
        kLog.error(L"Can not set DefaultConnectionSettings err:  0x%08x!", static_cast<DWORD>(result));
        return false;
    }
    return true;
}

}  // namespace zoneapply
