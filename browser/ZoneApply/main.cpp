// ZoneApply: in the user's session, sets the zones' require-https flags, the site mappings of the intranet, trusted
// and restricted zones, and the flags of the default connection, as the setup store says.
#include <windows.h>

#include "base/boundary.h"
#include "base/com.h"
#include "base/text.h"
#include "browser/ZoneApply/steps.h"
#include "cfgstore/client/session.h"
#include "hostutil/files.h"

namespace zoneapply {

namespace {

enum ExitCode : int { kDone = 0, kFailed = -1 };

// {7B8A2D94-0AC9-11D1-896C-00C04FB6BFC4} and {79EAC9EE-BAF9-11CE-8C82-00AA004BA90B}
constexpr CLSID kSecurityManager = {0x7B8A2D94, 0x0AC9, 0x11D1, {0x89, 0x6C, 0x00, 0xC0, 0x4F, 0xB6, 0xBF, 0xC4}};
constexpr IID kSecurityManagerInterface = {
    0x79EAC9EE, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

struct ZoneStep {
    int zone;
    const wchar_t* failure;
};
constexpr ZoneStep kZoneSteps[] = {
    {1, L"Local Intranet zone sites configuration failed!"},
    {2, L"Trusted zone sites configuration failed!"},
    {4, L"Untrusted zone sites configuration failed!"},
};

// Whether the browser is configured here; a store that cannot be reached or read is logged.
std::optional<bool> is_configured_here() {
    vemo::cfg::Session store;
    if (!store) {
        kLog.error(L"Can not connect to cfgstored!");
        return std::nullopt;
    }
    const auto active = store.get(std::wstring(L"sessions.web.active"));
    if (!active) return std::nullopt;
    if (vemo::equals_nocase(*active, L"false")) {
        kLog.info(L"Do not configure IE11 settings through VEMO!");
        return false;
    }
    return true;
}

enum class Zones { not_reached, some_failed, all_applied };

// Not reached when COM or the security manager cannot be had; nothing is mapped then. A zone that fails leaves the
// others to be done.
Zones apply_all_zone_sites() {
    const vemo::ComApartment com(COINIT_APARTMENTTHREADED);
    if (!com) {
        kLog.error(L"Could not initialize COM!");
        return Zones::not_reached;
    }
    vemo::ComPtr<IInternetSecurityManager> manager;
    if (FAILED(CoCreateInstance(kSecurityManager, nullptr, CLSCTX_INPROC_SERVER, kSecurityManagerInterface,
                                reinterpret_cast<void**>(manager.GetAddressOf())))) {
        kLog.error(L"Could not instanciate COM Internet Security Manager!");
        return Zones::not_reached;
    }
    Zones outcome = Zones::all_applied;
    for (const ZoneStep& step : kZoneSteps) {
        if (apply_zone_sites(*manager.Get(), step.zone)) continue;
        kLog.error(L"%s", step.failure);
        outcome = Zones::some_failed;
    }
    return outcome;
}

ExitCode run() {
    if (is_configured_here() != true) return kFailed;
    apply_require_https();
    const Zones zones = apply_all_zone_sites();
    if (zones == Zones::not_reached) return kFailed;
    apply_connection_flags();

    const std::wstring marker = vemo::path_of(L"zone_sites_configured_ini");
    if (!xpFileExists(marker.c_str())) vemo::UniqueHandle(xpCreateFile(marker.c_str(), XP_FILE_CREATE));
    return zones == Zones::all_applied ? kDone : kFailed;
}

}  // namespace

}  // namespace zoneapply

int wmain() { return vemo::guarded(zoneapply::kFailed, zoneapply::run); }
