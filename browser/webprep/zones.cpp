// The security zones: the URL actions and protected mode of each, and what counts as the intranet.
#include <optional>

#include "base/text.h"
#include "browser/webprep/groups.h"
#include "browser/webprep/log.h"

namespace webprep {

namespace {

constexpr wchar_t kZoneMap[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap";

struct Zone {
    const wchar_t* key;
    const wchar_t* store_prefix;
    const wchar_t* protected_mode;
};

constexpr Zone kZones[] = {
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\1",
     L"sessions.web.websettings.localintranetzone.", L"sessions.web.websettings.localintranetzone.enableprotectedmode"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\2",
     L"sessions.web.websettings.trustedzone.", L"sessions.web.websettings.trustedzone.enableprotectedmode"},
    // The Internet zone's actions have no zone word in their keys.
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3", L"sessions.web.websettings.",
     L"sessions.web.websettings.internetzone.enableprotectedmode"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\4",
     L"sessions.web.websettings.restrictedzone.", L"sessions.web.websettings.restrictedzone.enableprotectedmode"},
};

// The same 51 rows for every zone; the store holds the number that the value gets.
constexpr Row url_action(const wchar_t* store, const wchar_t* action) {
    return {store, nullptr, action, kNumber, Via::setter};
}

constexpr Row kUrlActions[] = {
    url_action(L"iesecurity_loosexaml", L"2402"),
    url_action(L"iesecurity_xamlapps", L"2400"),
    url_action(L"iesecurity_xps_docs", L"2401"),
    url_action(L"iesecurity_dot_net_perm_components_manifest", L"2007"),
    url_action(L"iesecurity_notsignedauthenticode", L"2004"),
    url_action(L"iesecurity_signedauthenticode", L"2001"),
    url_action(L"iesecurity_allow_activex_filtering", L"2702"),
    url_action(L"iesecurity_allow_unused_activex", L"1208"),
    url_action(L"iesecurity_activexscriptlets", L"1209"),
    url_action(L"iesecurity_prompting_for_activex", L"2201"),
    url_action(L"iesecurity_binary_and_script_behaviors", L"2000"),
    url_action(L"iesecurity_display_video_and_animation", L"120A"),
    url_action(L"iesecurity_signedactivex", L"1001"),
    url_action(L"iesecurity_unsignedactivex", L"1004"),
    url_action(L"iesecurity_scriptactivex", L"1201"),
    url_action(L"iesecurity_activex_allow_approved_domains", L"120B"),
    url_action(L"iesecurity_runactivexcontrols", L"1200"),
    url_action(L"iesecurity_activex_run_antimalware_software", L"270C"),
    url_action(L"iesecurity_scriptsaveactivex", L"1405"),
    url_action(L"iesecurity_file_download", L"1803"),
    url_action(L"iesecurity_font_download", L"1604"),
    url_action(L"iesecurity_enable_dot_net_setup", L"2600"),
    url_action(L"iesecurity_sourcesacrossdomains", L"1406"),
    url_action(L"iesecurity_dragging_seperate_windows", L"2709"),
    url_action(L"iesecurity_dragging_same_window", L"2708"),
    url_action(L"iesecurity_allow_meta_refresh", L"1608"),
    url_action(L"iesecurity_allow_scripting_browser", L"1206"),
    url_action(L"iesecurity_allow_script_windows", L"2102"),
    url_action(L"iesecurity_restrictedprotocols", L"2300"),
    url_action(L"iesecurity_allow_websites_without_bars", L"2104"),
    url_action(L"iesecurity_displaymixedcontent", L"1609"),
    url_action(L"iesecurity_prompt_certificate", L"1A04"),
    url_action(L"iesecurity_dragndrop", L"1802"),
    url_action(L"iesecurity_mime_sniffing", L"2100"),
    url_action(L"iesecurity_include_local_path_upload", L"160A"),
    url_action(L"iesecurity_launchapps", L"1806"),
    url_action(L"iesecurity_launchprogsiframe", L"1804"),
    url_action(L"iesecurity_navigateacrossdomains", L"1607"),
    url_action(L"iesecurity_render_legacy_filters", L"270B"),
    url_action(L"iesecurity_nonencryptedformdata", L"1601"),
    url_action(L"iesecurity_use_popup_blocker", L"1809"),
    url_action(L"iesecurity_use_smartscreen_filter", L"2301"),
    url_action(L"iesecurity_userdata_persistence", L"1606"),
    url_action(L"iesecurity_websites_less_priviliged_zone", L"2101"),
    url_action(L"iesecurity_activescripting", L"1400"),
    url_action(L"iesecurity_clipboardaccess", L"1407"),
    url_action(L"iesecurity_allow_statusbar_script", L"2103"),
    url_action(L"iesecurity_allow_websites_prompt", L"2105"),
    url_action(L"iesecurity_enable_xss_filter", L"1409"),
    url_action(L"iesecurity_javaapplets", L"1402"),
    url_action(L"iesecurity_user_authentication", L"1A00"),
};
static_assert(std::size(kUrlActions) == 51);

// Automatic detection decides alone; without it the three sources of intranet sites count one by one.
constexpr Row kIntranetDetection[] = {
    {L"localintranetzone.automatically_detect_intranet", kZoneMap, L"AutoDetect", kFlag},
    if_above_false({L"localintranetzone.include_local_sites", kZoneMap, L"IntranetName", kFlag}),
    if_above_false({L"localintranetzone.include_bypass_proxy_sites", kZoneMap, L"ProxyBypass", kFlag}),
    if_above_false({L"localintranetzone.include_all_network_paths", kZoneMap, L"UNCAsIntranet", kFlag}),
};

const Zone* zone_of(const std::wstring& zone_key) {
    for (const Zone& zone : kZones) {
        if (vemo::equals_nocase(zone_key, zone.key)) return &zone;
    }
    return nullptr;
}

void write_zone(const Context& context, const Zone& zone) {
    ie_zone_url_actions(context, zone.key);
    ie_set_protected_mode(context, zone.key, zone.protected_mode);
}

}  // namespace

int ie_zone_url_actions(const Context& context, const std::wstring& zone_key) {
    const Zone* const zone = zone_of(zone_key);
    if (zone) write_rows(context, kUrlActions, {.store_prefix = zone->store_prefix, .key = zone->key});
    return 0;
}

int ie_set_protected_mode(const Context& context, const std::wstring& zone_key, const std::wstring& store_key) {
    const Text value = context.settings.get(store_key);
    if (!value) {
        kLog.error(L"Cannot get cfgstored value for %s (Code %ld)", store_key, static_cast<long>(value.code()));
        return -1;
    }
    if (const int code = context.image.set_dword(user_key(zone_key), L"2500", is_true(*value) ? 0 : 3); code != 0) {
        kLog.error(L"Error setting value 2500 for %s (Code %ld)", zone_key, static_cast<long>(code));
        return -1;
    }
    return 0;
}

int ie_zones(const Context& context) {
    write_zone(context, kZones[0]);
    if (write_rows(context, kIntranetDetection) != 0) return kGroupEnded;
    for (const Zone& zone : std::span(kZones).subspan(1)) write_zone(context, zone);
    return 0;
}

}  // namespace webprep
