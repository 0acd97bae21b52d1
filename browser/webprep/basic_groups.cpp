// The bars, zoom, full screen, filters, add-ons, search provider and developer tools.
#include <array>

#include "base/text.h"
#include "browser/webprep/groups.h"
#include "browser/webprep/log.h"

namespace webprep {

namespace {

constexpr const wchar_t* kToolbarKeys[] = {L"MINIE", L"Toolbar"};
constexpr Row kToolbars[] = {
    {L"menu_bar_hidden", L"MINIE", L"AlwaysShowMenus", kInvertedFlag, Via::own_single},
    {L"status_bar_hidden", L"MINIE", L"ShowStatusBar", kInvertedFlag, Via::own_single},
    {L"command_bar_hidden", L"MINIE", L"CommandBarEnabled", kInvertedFlag, Via::own_single},
    {L"favorites_bar_hidden", L"MINIE", L"LinksBandEnabled", kInvertedFlag, Via::own_single},
    {L"toolbar_lock", L"Toolbar", L"Locked", kFlag, Via::own_single},
};

constexpr Row kZoom[] = {creating_key({L"zoom", L"Zoom", L"ZoomFactor", kNumber})};
constexpr Row kFullscreen[] = {creating_key({L"fullscreen_mode", L"Main", L"FullScreen", kYesNo})};
constexpr Row kActivexFiltering[] = {
    creating_key({L"enable_activex_filtering", L"Safety\\ActiveXFiltering", L"IsEnabled", kFlag})};
constexpr Row kPopupManager[] = {creating_key({L"enable_popupblocker", L"New Windows", L"PopupMgr", kYesNo})};
constexpr Row kSmartscreen[] = {creating_key({L"enable_smartscreen_filter", L"PhishingFilter", L"EnabledV9", kFlag})};
constexpr Row kAddons[] = {creating_key(
    {L"iesecurity_activenewaddons", L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Ext",
     L"IgnoreFrameApprovalCheck", kFlag})};

constexpr Row kAddressDevtools[] = {
    {L"fullurl", L"Main", L"Show_FullURL", kYesNo, Via::setter},
    {L"disable_devtools", L"IEDevTools", L"Disabled", kFlag, Via::setter},
};

// Docked and LinksType for each choice of the explorer bar; a negative number is not written.
struct ExplorerBar {
    const wchar_t* choice;
    int docked;
    int links_type;
};
constexpr ExplorerBar kExplorerBars[] = {{L"0", 0, -1}, {L"1", 1, 0}, {L"2", 1, 1}, {L"3", 1, 2}};

struct SearchProvider {
    const wchar_t* display_name;
    const wchar_t* url;
};
constexpr SearchProvider kSearchProviders[] = {
    {L"Google", L"https://www.google.com/search?q={searchTerms}&sourceid=ie7"},
    {L"Bing", L"https://www.bing.com/search?q={searchTerms}&form=IE8SRC&src=IE-SearchBox"},
    {L"Yahoo!", L"https://search.yahoo.com/search?p={searchTerms}&ei=utf-8&fr=ie8"},
    {L"Lycos", L"https://search.lycos.com/web/?q={searchTerms}"},
    {L"Ask.com", L"https://www.ask.com/web?q={searchTerms}"},
    {L"AOL Search", L"https://search.aol.com/aol/search?q={searchTerms}"},
    {L"AltaVista", L"https://www.altavista.com/web/results?q={searchTerms}"},
    {L"Wikipedia", L"https://en.wikipedia.org/wiki/Special:Search?search={searchTerms}"},
};

constexpr wchar_t kScopeId[] = L"{11111111-1111-1111-1111-111111111111}";

bool write_scope(const Context& context, std::wstring_view display_name, std::wstring_view url) {
    const std::wstring key = table_key(std::wstring(L"SearchScopes\\") + kScopeId);
    if (const int code = context.image.set_text(key, L"DisplayName", display_name); code != 0) {
        kLog.error(L"DisplayName (Code %ld)", static_cast<long>(code));
        return false;
    }
    if (const int code = context.image.set_text(key, L"URL", url); code != 0) {
        kLog.error(L"URL (Code %ld)", static_cast<long>(code));
        return false;
    }
    return true;
}

}  // namespace

// Both keys come first, whatever becomes of the rows.
int ie_toolbars(const Context& context) {
    for (const wchar_t* const key : kToolbarKeys) {
        if (const int code = create_key(context, table_key(key)); code != 0) return code;
    }
    return write_rows(context, kToolbars);
}
int ie_zoom(const Context& context) { return write_rows(context, kZoom); }
int ie_fullscreen(const Context& context) { return write_rows(context, kFullscreen); }
int ie_activex_filtering(const Context& context) { return write_rows(context, kActivexFiltering); }
int ie_popup_manager(const Context& context) { return write_rows(context, kPopupManager); }
int ie_smartscreen(const Context& context) { return write_rows(context, kSmartscreen); }
int ie_addons(const Context& context) { return write_rows(context, kAddons); }
int ie_address_devtools(const Context& context) { return write_rows(context, kAddressDevtools); }

int ie_explorer_bars(const Context& context) {
    const std::wstring key = table_key(L"LinksExplorer");
    if (const int code = create_key(context, key); code != 0) return code;
    const auto choice = read_own(context, L"sessions.web.websettings.show_explorer_bars");
    if (!choice) return kGroupEnded;
    for (const ExplorerBar& bar : kExplorerBars) {
        if (!vemo::equals_nocase(*choice, bar.choice)) continue;
        if (const int code = context.image.set_dword(key, L"Docked", bar.docked); code != 0) {
            kLog.error(L"Error setting value for Docked (Code %ld)", static_cast<long>(code));
        }
        if (bar.links_type >= 0) {
            if (const int code = context.image.set_dword(key, L"LinksType", bar.links_type); code != 0) {
                kLog.error(L"Error setting value for LinksType (Code %ld)", static_cast<long>(code));
            }
        }
    }
    return 0;
}

int ie_search_provider(const Context& context) {
    if (const int code = context.image.set_text(table_key(L"SearchScopes"), L"DefaultScope", kScopeId); code != 0) {
        kLog.error(L"DefaultScope (Code %ld)", static_cast<long>(code));
        return kGroupEnded;
    }
    const auto provider = read_own(context, L"sessions.web.websettings.searchprovider");
    if (!provider) return kGroupEnded;
    if (vemo::equals_nocase(*provider, L"Custom")) {
        const auto url = read_own(context, L"sessions.web.websettings.searchprovider_custom");
        if (!url) return kGroupEnded;
        const auto display_name = read_own(context, L"sessions.web.websettings.searchprovider_custom_displayname");
        if (!display_name) return kGroupEnded;
        return write_scope(context, *display_name, *url) ? 0 : kGroupEnded;
    }
    for (const SearchProvider& preset : kSearchProviders) {
        if (vemo::equals_nocase(*provider, preset.display_name)) {
            return write_scope(context, preset.display_name, preset.url) ? 0 : kGroupEnded;
        }
    }
    return 0;
}

}  // namespace webprep
