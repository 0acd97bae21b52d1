#include <optional>
#include <vector>

#include "base/com.h"
#include "base/text.h"
#include "browser/ZoneApply/steps.h"
#include "cfgstore/client/session.h"

namespace zoneapply {

namespace {

using Sites = std::vector<std::wstring>;

struct ZoneSites {
    int zone;
    const wchar_t* sites;  // the template of the zone's sites
};
constexpr ZoneSites kZoneSites[] = {
    {1, L"sessions.web.websettings.localintranetzone.localintranetsites%"},
    {2, L"sessions.web.websettings.trustedzone.trustedsites%"},
    {4, L"sessions.web.websettings.restrictedzone.restrictedsites%"},
};

// ERROR_FILE_EXISTS as the security manager gives it: a plain number, not an HRESULT.
constexpr HRESULT kMappedElsewhere = 80;

struct Refusal {
    HRESULT result;
    const wchar_t* message;
};
constexpr Refusal kRefusals[] = {
    {E_ACCESSDENIED, L"Attempted to enter a non-SSL site into a zone that requires server verification."},
    {E_FAIL, L"The mapping already exists."},
    {kMappedElsewhere, L"The mapping already exists in another zone."},
};

std::optional<Sites> get_zone_mappings(IInternetSecurityManager& manager, int zone) {
    vemo::ComPtr<IEnumString> patterns;
    if (FAILED(manager.GetZoneMappings(zone, &patterns, 0)) || !patterns) {
        kLog.error(L"GetZoneMappings failed!");
        return std::nullopt;
    }
    Sites sites;
    for (;;) {
        wchar_t* pattern = nullptr;
        ULONG fetched = 0;
        if (patterns->Next(1, &pattern, &fetched) != S_OK || fetched != 1) break;
        const vemo::ComMemory<wchar_t> owner(pattern);
        sites.emplace_back(pattern);
    }
    return sites;
}

void delete_zone_mappings(const Sites& patterns, IInternetSecurityManager& manager, int zone) {
    for (const std::wstring& pattern : patterns) {
        if (FAILED(manager.SetZoneMapping(zone, pattern.c_str(), SZM_DELETE))) {
            kLog.error(L"SetZoneMapping(SZM_DELETE) failed!");
        }
    }
}

void create_zone_mappings(const Sites& sites, IInternetSecurityManager& manager, int zone) {
    for (const std::wstring& site : sites) {
        const HRESULT result = manager.SetZoneMapping(zone, site.c_str(), SZM_CREATE);
        if (result == S_OK) continue;
        const wchar_t* message = L"SetZoneMapping(SZM_CREATE) failed!";
        for (const Refusal& refusal : kRefusals) {
            if (refusal.result == result) message = refusal.message;
        }
        kLog.error(L"%s", message);
    }
}

// The sites of the store in instance order; nothing when one cannot be read.
std::optional<Sites> read_sites(vemo::cfg::Session& store, const std::wstring& sites_template, int count) {
    const std::wstring stem = sites_template.substr(0, sites_template.size() - 1);
    Sites sites;
    for (int number = 0; number < count; ++number) {
        const std::wstring key = stem + std::to_wstring(number) + L".website";
        const auto site = store.get(key);
        if (!site) {
            kLog.error(L"Can not get value %s!", key);
            return std::nullopt;
        }
        sites.push_back(*site);
    }
    return sites;
}

}  // namespace

bool apply_zone_sites(IInternetSecurityManager& manager, int zone) {
    const ZoneSites* chosen = nullptr;
    for (const ZoneSites& known : kZoneSites) {
        if (known.zone == zone) chosen = &known;
    }
    if (!chosen) return false;
    vemo::cfg::Session store;
    if (!store) {
        kLog.error(L"Can not connect to cfgstored!");
        return false;
    }
    const std::optional<Sites> old = get_zone_mappings(manager, zone);
    if (!old) kLog.error(L"Can not get current %i zone site mappings!", zone);

    // The old mappings go only once the new ones are known.
    const std::wstring sites_template = chosen->sites;
    const auto count = store.count(sites_template);
    if (!count) {
        kLog.error(L"Could not get # of instances: %s!", sites_template);
        return false;
    }
    const std::optional<Sites> sites = read_sites(store, sites_template, *count);
    if (!sites) return false;
    if (old) delete_zone_mappings(*old, manager, zone);
    create_zone_mappings(*sites, manager, zone);
    return true;
}

}  // namespace zoneapply
