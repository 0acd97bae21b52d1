#include "base/text.h"
#include "browser/ZoneApply/steps.h"
#include "cfgstore/client/session.h"
#include "hostutil/registry.h"

namespace zoneapply {

namespace {

constexpr DWORD kRequireVerification = 4;

struct HttpsZone {
    const wchar_t* key;
    const wchar_t* store;
};
constexpr HttpsZone kHttpsZones[] = {
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\1",
     L"sessions.web.websettings.localintranetzone.requirehttps"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\2",
     L"sessions.web.websettings.trustedzone.requirehttps"},
};

}  // namespace

bool apply_require_https() {
    vemo::cfg::Session store;
    if (!store) {
        kLog.error(L"Can not connect to cfgstored!");
        return false;
    }
    for (const HttpsZone& zone : kHttpsZones) {
        const auto wanted = store.get(std::wstring(zone.store));
        if (!wanted) {
            kLog.error(L"Can not get value %s!", zone.store);
            return false;
        }
        DWORD flags = 0;
        DWORD size = sizeof flags;
        if (winreg_get_value(HKEY_CURRENT_USER, zone.key, L"Flags", nullptr, &flags, &size) != 0 ||
            size != sizeof flags) {
            flags = 0;
        }
        flags = vemo::equals_nocase(*wanted, L"true") ? flags | kRequireVerification : flags & ~kRequireVerification;
        // The browser reads the flags as a DWORD, whatever type an earlier writer left.
        winreg_set_value(HKEY_CURRENT_USER, zone.key, L"Flags", REG_DWORD, &flags, sizeof flags);
    }
    return true;
}

}  // namespace zoneapply
