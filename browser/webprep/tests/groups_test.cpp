// The option groups against settings in memory: their transformations, branches and failures.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <variant>

#include "browser/webprep/groups.h"

namespace webprep {
namespace {

constexpr wchar_t kWeb[] = L"sessions.web.websettings.";
constexpr wchar_t kUser[] = L"HKEY_USERS\\user\\";
constexpr wchar_t kBrowser[] = L"HKEY_USERS\\user\\Software\\Microsoft\\Internet Explorer\\";
constexpr wchar_t kInternet[] = L"HKEY_USERS\\user\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Every value that the test does not give is "false", but for those that it makes unreadable.
class FakeSettings final : public Settings {
public:
    std::map<std::wstring, std::wstring> values;
    std::set<std::wstring> unreadable;
    std::map<std::wstring, int> counts;

    void set(const std::wstring& below_websettings, const std::wstring& value) {
        values[kWeb + below_websettings] = value;
    }
    void lose(const std::wstring& below_websettings) { unreadable.insert(kWeb + below_websettings); }

    Text get(const std::wstring& path) override {
        if (unreadable.contains(path)) return Text(GETSETUP_ERR_CONNECT, false);
        const auto found = values.find(path);
        return Text(found == values.end() ? L"false" : found->second);
    }
    Count count(const std::wstring& path) override {
        const auto found = counts.find(path);
        return found == counts.end() ? Count(GETSETUP_ERR_CLASS, true) : Count(found->second);
    }
};

using Value = std::variant<DWORD, std::wstring, std::string>;

struct Written {
    DWORD type;
    Value value;
};

class Groups : public testing::Test {
protected:
    FakeSettings settings;
    Image image;
    Context context{settings, image};

    // The value in the image, or nothing.
    std::optional<Written> at(const std::wstring& key, const std::wstring& name) const { return at(image, key, name); }
    static std::optional<Written> at(const Image& in, const std::wstring& key, const std::wstring& name) {
        for (const xp_reg_key* k = in.keys(); k; k = k->next) {
            if (key != k->path) continue;
            for (const xp_reg_value* v = k->values; v; v = v->next) {
                if (name != v->name) continue;
                const char* data = static_cast<const char*>(v->data);
                if (v->type == REG_DWORD) return Written{v->type, *reinterpret_cast<const DWORD*>(data)};
                if (v->type == REG_BINARY) return Written{v->type, std::string(data, v->size)};
                return Written{v->type, std::wstring(reinterpret_cast<const wchar_t*>(data))};
            }
        }
        return std::nullopt;
    }
    std::optional<DWORD> dword(const std::wstring& key, const std::wstring& name) const {
        return dword(image, key, name);
    }
    static std::optional<DWORD> dword(const Image& in, const std::wstring& key, const std::wstring& name) {
        const auto written = at(in, key, name);
        if (!written) return std::nullopt;
        EXPECT_EQ(written->type, static_cast<DWORD>(REG_DWORD)) << name;
        return std::get<DWORD>(written->value);
    }
    std::optional<std::wstring> text(const std::wstring& key, const std::wstring& name) const {
        return text(image, key, name);
    }
    static std::optional<std::wstring> text(const Image& in, const std::wstring& key, const std::wstring& name) {
        const auto written = at(in, key, name);
        if (!written) return std::nullopt;
        return std::get<std::wstring>(written->value);
    }
    bool has_key(const std::wstring& key) const { return has_key(image, key); }
    static bool has_key(const Image& in, const std::wstring& key) {
        for (const xp_reg_key* k = in.keys(); k; k = k->next) {
            if (key == k->path) return true;
        }
        return false;
    }
    std::wstring zone(int number) const { return std::wstring(kInternet) + L"\\Zones\\" + std::to_wstring(number); }
};

TEST_F(Groups, TheFormsOfTheSettersAndOwnRows) {
    struct Case {
        const wchar_t* store;
        const wchar_t* value;
        int (*group)(const Context&);
        const wchar_t* key;
        const wchar_t* name;
        Value expected;
    };
    const Case cases[] = {
        {L"menu_bar_hidden", L"TRUE", ie_toolbars, L"MINIE", L"AlwaysShowMenus", DWORD{0}},
        {L"menu_bar_hidden", L"1", ie_toolbars, L"MINIE", L"AlwaysShowMenus", DWORD{1}},
        {L"menu_bar_hidden", L"", ie_toolbars, L"MINIE", L"AlwaysShowMenus", DWORD{1}},
        {L"toolbar_lock", L"True", ie_toolbars, L"Toolbar", L"Locked", DWORD{1}},
        {L"zoom", L"125", ie_zoom, L"Zoom", L"ZoomFactor", DWORD{125}},
        {L"zoom", L"abc", ie_zoom, L"Zoom", L"ZoomFactor", DWORD{0}},
        {L"zoom", L" 80%", ie_zoom, L"Zoom", L"ZoomFactor", DWORD{80}},
        {L"fullscreen_mode", L"True", ie_fullscreen, L"Main", L"FullScreen", std::wstring(L"yes")},
        {L"fullscreen_mode", L"yes", ie_fullscreen, L"Main", L"FullScreen", std::wstring(L"no")},
        {L"fullurl", L"true", ie_address_devtools, L"Main", L"Show_FullURL", std::wstring(L"yes")},
        {L"disable_devtools", L"true", ie_address_devtools, L"IEDevTools", L"Disabled", DWORD{1}},
    };
    for (const Case& test : cases) {
        FakeSettings fresh;
        fresh.set(test.store, test.value);
        Image written;
        EXPECT_EQ(test.group({fresh, written}), 0);
        const auto value = at(written, kBrowser + std::wstring(test.key), test.name);
        ASSERT_TRUE(value) << test.store << L"=" << test.value;
        EXPECT_EQ(value->value, test.expected) << test.store << L"=" << test.value;
    }
    settings = {};
    settings.set(L"iesecurity_activenewaddons", L"true");
    ie_addons(context);
    EXPECT_EQ(dword(L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Ext",
                    L"IgnoreFrameApprovalCheck"),
              1u);
}

TEST_F(Groups, AnUnreadableToolbarCostsOnlyItsRow) {
    settings.lose(L"status_bar_hidden");
    EXPECT_EQ(ie_toolbars(context), 0);
    EXPECT_FALSE(at(std::wstring(kBrowser) + L"MINIE", L"ShowStatusBar"));
    for (const wchar_t* name : {L"AlwaysShowMenus", L"CommandBarEnabled", L"LinksBandEnabled"}) {
        EXPECT_EQ(dword(std::wstring(kBrowser) + L"MINIE", name), 1u) << name;
    }
    EXPECT_EQ(dword(std::wstring(kBrowser) + L"Toolbar", L"Locked"), 0u);
}

TEST_F(Groups, ExplorerBarsAndSearchProviders) {
    const std::wstring bars = std::wstring(kBrowser) + L"LinksExplorer";
    const std::tuple<const wchar_t*, std::optional<DWORD>, std::optional<DWORD>> choices[] = {
        {L"2", 1, 1}, {L"0", 0, std::nullopt}, {L"4", std::nullopt, std::nullopt}};
    for (const auto& [choice, docked, type] : choices) {
        Image fresh;
        settings.set(L"show_explorer_bars", choice);
        EXPECT_EQ(ie_explorer_bars({settings, fresh}), 0);
        EXPECT_EQ(dword(fresh, bars, L"Docked"), docked) << choice;
        EXPECT_EQ(dword(fresh, bars, L"LinksType"), type) << choice;
        EXPECT_TRUE(has_key(fresh, bars));
    }

    const std::wstring scope = std::wstring(kBrowser) + L"SearchScopes\\{11111111-1111-1111-1111-111111111111}";
    settings.set(L"searchprovider", L"bing");
    EXPECT_EQ(ie_search_provider(context), 0);
    EXPECT_EQ(text(scope, L"DisplayName"), L"Bing");
    EXPECT_TRUE(text(scope, L"URL")->find(L"{searchTerms}") != std::wstring::npos);

    settings.set(L"searchprovider", L"Custom");
    settings.set(L"searchprovider_custom", L"http://search.intranet/?q={searchTerms}");
    settings.set(L"searchprovider_custom_displayname", L"Intranet search");
    ie_search_provider(context);
    EXPECT_EQ(text(scope, L"DisplayName"), L"Intranet search");
    EXPECT_EQ(text(scope, L"URL"), L"http://search.intranet/?q={searchTerms}");
    EXPECT_EQ(text(std::wstring(kBrowser) + L"SearchScopes", L"DefaultScope"),
              L"{11111111-1111-1111-1111-111111111111}");
}

TEST_F(Groups, TheGeneralPageFollowsItsBranches) {
    settings.set(L"startpage", L"http://intranet/");
    settings.set(L"tabs_groups", L"true");
    settings.set(L"tabs_open_all_homepages", L"true");
    settings.set(L"temporary_internet_files_cache", L"250");
    settings.set(L"temporary_internet_files_location", L"%USERPROFILE%\\Cache");
    settings.set(L"allow_website_caches_and_databases", L"true");
    settings.set(L"colors_use_windows_colors", L"true");
    settings.set(L"colors_use_hover_color", L"TRUE");
    settings.set(L"colors_hover", L"#ff0000");
    settings.set(L"use_custom_style_sheet", L"true");
    settings.set(L"custom_stylesheet", L"C:\\styles\\big.css");
    EXPECT_EQ(ie_general(context), 0);

    const std::wstring tabs = std::wstring(kBrowser) + L"TabbedBrowsing";
    EXPECT_EQ(text(std::wstring(kBrowser) + L"Main", L"Start Page"), L"http://intranet/");
    EXPECT_EQ(dword(tabs, L"Groups"), 1u);
    EXPECT_FALSE(at(tabs, L"NewTabNextToCurrent"));
    EXPECT_EQ(dword(tabs, L"OpenAllHomePages"), 0u);
    EXPECT_EQ(dword(std::wstring(kInternet) + L"\\5.0\\Cache", L"ContentLimit"), 250u);
    EXPECT_EQ(dword(std::wstring(kInternet) + L"\\5.0\\Cache\\Content", L"CacheLimit"), 250u * 1024);
    const auto cache = at(
        std::wstring(kUser) + L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", L"Cache");
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(std::get<std::wstring>(cache->value), L"%USERPROFILE%\\Cache");
    EXPECT_EQ(dword(std::wstring(kBrowser) + L"BrowserStorage\\IndexedDB", L"AllowWebSiteDatabases"), 1u);
    const std::wstring colours = std::wstring(kBrowser) + L"Settings";
    EXPECT_EQ(text(colours, L"Use Anchor Hover Color"), L"Yes");
    EXPECT_EQ(text(colours, L"Anchor Color Hover"), L"#ff0000");
    EXPECT_EQ(text(std::wstring(kBrowser) + L"Main", L"Use_DlgBox_Colors"), L"yes");
    EXPECT_FALSE(at(colours, L"Text Color"));
    EXPECT_EQ(text(std::wstring(kBrowser) + L"Styles", L"User Stylesheet"), L"C:\\styles\\big.css");
    // Not choosing the own captions writes 1 and ends the page.
    EXPECT_EQ(dword(std::wstring(kBrowser) + L"Settings\\Captions", L"UseSiteDefaultCaptionSettings"), 1u);
    EXPECT_FALSE(at(std::wstring(kBrowser) + L"Settings\\Captions", L"FontFamily"));

    settings.set(L"tabs_groups", L"false");
    settings.set(L"tabs_newtab_next_to_current", L"true");
    settings.set(L"colors_use_windows_colors", L"false");
    settings.set(L"colors_visited", L"#00ff00");
    settings.set(L"captions_ignore_default_caption", L"true");
    settings.set(L"captions_color_window", L"#000000");
    EXPECT_EQ(ie_general(context), 0);
    EXPECT_EQ(dword(tabs, L"Groups"), 0u);
    EXPECT_EQ(dword(tabs, L"NewTabNextToCurrent"), 1u);
    EXPECT_EQ(text(colours, L"Anchor Color Visited"), L"#00ff00");
    EXPECT_EQ(text(colours, L"Text Color"), L"false");
    EXPECT_EQ(dword(std::wstring(kBrowser) + L"Settings\\Captions", L"UseSiteDefaultCaptionSettings"), 0u);
    EXPECT_EQ(text(std::wstring(kBrowser) + L"Settings\\Captions", L"Windowcolor"), L"#000000");
}

TEST_F(Groups, AnUnreadableValueEndsTheGeneralPage) {
    for (const wchar_t* lost : {L"url_history", L"colors_hover"}) {
        Image fresh;
        FakeSettings some;
        some.set(L"colors_use_hover_color", L"true");
        some.lose(lost);
        EXPECT_EQ(ie_general({some, fresh}), kGroupEnded) << lost;
        EXPECT_TRUE(at(
            fresh, std::wstring(kUser) + L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
            L"Cache"));
        EXPECT_FALSE(at(fresh, std::wstring(kBrowser) + L"Toolbar\\QuickComplete", L"ShiftQuickCompletePrefix"))
            << lost;
    }
}

TEST_F(Groups, EachZoneReadsItsOwnActions) {
    settings.set(L"trustedzone.iesecurity_file_download", L"3");
    settings.set(L"iesecurity_activescripting", L"0");
    settings.set(L"restrictedzone.iesecurity_activescripting", L"3");
    settings.set(L"internetzone.enableprotectedmode", L"true");
    settings.set(L"localintranetzone.iesecurity_include_local_path_upload", L"0");
    settings.set(L"localintranetzone.iesecurity_launchapps", L"1");
    settings.set(L"localintranetzone.iesecurity_user_authentication", L"131072");
    EXPECT_EQ(ie_zones(context), 0);

    EXPECT_EQ(dword(zone(2), L"1803"), 3u);
    EXPECT_EQ(dword(zone(3), L"1400"), 0u);
    EXPECT_EQ(dword(zone(4), L"1400"), 3u);
    EXPECT_EQ(dword(zone(1), L"160A"), 0u);
    EXPECT_EQ(dword(zone(1), L"1806"), 1u);
    EXPECT_EQ(dword(zone(1), L"1A00"), 131072u);
    EXPECT_EQ(dword(zone(3), L"2500"), 0u);
    EXPECT_EQ(dword(zone(1), L"2500"), 3u);
    const std::wstring map = std::wstring(kInternet) + L"\\ZoneMap";
    EXPECT_EQ(dword(map, L"AutoDetect"), 0u);
    EXPECT_EQ(dword(map, L"UNCAsIntranet"), 0u);

    settings.set(L"localintranetzone.automatically_detect_intranet", L"true");
    Image detected;
    ie_zones({settings, detected});
    EXPECT_EQ(dword(detected, map, L"AutoDetect"), 1u);
    EXPECT_FALSE(at(detected, map, L"IntranetName"));
}

TEST_F(Groups, AnUnreadableIntranetSourceLeavesTheLaterZonesOut) {
    settings.lose(L"localintranetzone.include_local_sites");
    settings.lose(L"localintranetzone.iesecurity_xamlapps");
    EXPECT_EQ(ie_zones(context), kGroupEnded);
    EXPECT_FALSE(at(zone(1), L"2400"));
    EXPECT_TRUE(at(zone(1), L"2402"));
    EXPECT_TRUE(at(zone(1), L"2500"));
    for (int number : {2, 3, 4}) EXPECT_FALSE(has_key(zone(number))) << number;
}

TEST_F(Groups, PrivacySitesAndPopUps) {
    settings.counts[L"sessions.web.websettings.privacy_site%"] = 4;
    const wchar_t* sites[][2] = {
        {L"ads.example", L"block"}, {L"news.example", L"Allow"}, {L"a\\..\\..\\b", L"block"}, {L"x\ny", L"block"}};
    for (int number = 0; number < 4; ++number) {
        settings.set(L"privacy_site" + std::to_wstring(number) + L".website.address", sites[number][0]);
        settings.set(L"privacy_site" + std::to_wstring(number) + L".website.action", sites[number][1]);
    }
    settings.counts[L"sessions.web.websettings.popup_blocker_allowed_site%"] = 1;
    settings.set(L"popup_blocker_allowed_site0.website.address", L"*.intranet");
    settings.set(L"popup_blocker_blocking_level", L"medium");
    EXPECT_EQ(ie_privacy_popups(context), 0);

    const std::wstring history = std::wstring(kInternet) + L"\\P3P\\History\\";
    EXPECT_EQ(dword(history + L"ads.example", L"@"), 5u);
    EXPECT_EQ(dword(history + L"news.example", L"@"), 1u);
    for (const xp_reg_key* k = image.keys(); k; k = k->next) {
        const std::wstring path = k->path;
        if (path.starts_with(history)) {
            EXPECT_TRUE(path == history + L"ads.example" || path == history + L"news.example");
        }
    }
    const auto allowed = at(std::wstring(kBrowser) + L"New Windows\\Allow", L"*.intranet");
    ASSERT_TRUE(allowed);
    EXPECT_EQ(std::get<std::string>(allowed->value), std::string(3, '\0'));
    const std::wstring windows = std::wstring(kBrowser) + L"New Windows";
    const std::pair<const wchar_t*, DWORD> medium[] = {
        {L"BlockUserInit", 0}, {L"UseTimerMethod", 0}, {L"UseHooks", 1}, {L"AllowHTTPS", 0}, {L"BlockControls", 0}};
    for (const auto& [name, expected] : medium) EXPECT_EQ(dword(windows, name), expected) << name;

    Image off;
    settings.set(L"popup_blocker_blocking_level", L"Off");
    settings.lose(L"inprivate_browsing_disable_toolbars");
    EXPECT_EQ(ie_privacy_popups({settings, off}), kGroupEnded);
    EXPECT_FALSE(at(off, windows, L"UseHooks"));
    EXPECT_EQ(dword(off, windows, L"UseSecBand"), 0u);
}

TEST_F(Groups, AutoCompleteAddsItsSources) {
    const std::wstring search = std::wstring(kBrowser) + L"Main\\WindowsSearch";
    const std::tuple<const wchar_t*, const wchar_t*, DWORD> sources[] = {
        {L"true", L"true", 5}, {L"true", L"false", 1}, {L"false", L"TRUE", 4}, {L"false", L"false", 0}};
    for (const auto& [history, favourites, groups] : sources) {
        settings.set(L"autocomplete_address_bar_browsing_history", history);
        settings.set(L"autocomplete_address_bar_favorites", favourites);
        EXPECT_EQ(ie_autocomplete_feeds(context), 0);
        EXPECT_EQ(dword(search, L"AutoCompleteGroups"), groups);
    }
    EXPECT_EQ(text(std::wstring(kBrowser) + L"Main", L"FormSuggest Passwords"), L"no");
    EXPECT_FALSE(at(std::wstring(kBrowser) + L"Main", L"FormSuggest PW Ask"));
    EXPECT_EQ(dword(std::wstring(kBrowser) + L"Feeds", L"TurnOffOPV"), 1u);

    settings.set(L"autocomplete_forms_username_passwords", L"true");
    settings.set(L"autocomplete_forms_username_passwords_ask", L"true");
    ie_autocomplete_feeds(context);
    EXPECT_EQ(text(std::wstring(kBrowser) + L"Main", L"FormSuggest PW Ask"), L"yes");
}

TEST_F(Groups, TheProxyServersAndBypassList) {
    struct Case {
        std::map<std::wstring, std::wstring> proxy;
        std::optional<std::wstring> override_list;
        std::optional<std::wstring> server;
    };
    const std::wstring long_list = std::wstring(300, L'a') + L".example";
    const Case cases[] = {
        {{{L"bypass", L"*.corp"},
          {L"bypass_local_addresses", L"true"},
          {L"use_same_proxy_for_all", L"true"},
          {L"proxy_http", L"proxy"},
          {L"proxy_http_port", L"3128"}},
         L"*.corp;<local>",
         L"proxy:3128"},
        {{{L"bypass_local_addresses", L"true"},
          {L"proxy_http", L"web"},
          {L"proxy_http_port", L"8080"},
          {L"proxy_ssl", L"secure"}},
         L"<local>",
         L"http=web:8080;https=secure"},
        {{{L"proxy_ssl", L"secure"}, {L"proxy_socks", L"socks"}, {L"proxy_socks_port", L"1080"}},
         std::nullopt,
         L"https=secure;socks=socks:1080"},
        {{{L"bypass", long_list}, {L"use_same_proxy_for_all", L"true"}}, long_list, std::nullopt},
    };
    for (const Case& test : cases) {
        FakeSettings proxy;
        proxy.values[L"sessions.web.proxy.bypass"] = L"";
        for (const wchar_t* host : {L"proxy_http", L"proxy_ssl", L"proxy_ftp", L"proxy_socks"}) {
            proxy.values[std::wstring(L"sessions.web.proxy.") + host] = L"";
            proxy.values[std::wstring(L"sessions.web.proxy.") + host + L"_port"] = L"";
        }
        for (const auto& [name, value] : test.proxy) proxy.values[L"sessions.web.proxy." + name] = value;
        Image written;
        EXPECT_EQ(ie_proxy({proxy, written}), 0);
        EXPECT_EQ(text(written, kInternet, L"ProxyOverride"), test.override_list);
        EXPECT_EQ(text(written, kInternet, L"ProxyServer"), test.server);
        EXPECT_EQ(text(written, kInternet, L"AutoConfigURL"), L"false");
    }
}

TEST_F(Groups, TheAdvancedPageCombinesItsOwnRows) {
    for (const wchar_t* key : {L"allowtls1", L"allowtls1_1", L"allowtls1_2", L"send_idn_for_intranet",
                               L"send_url_as_utf8", L"enable_suggested_sites", L"use_inline_autocomplete_ie",
                               L"check_for_publishers_certificate_revocation", L"block_unsecured_images"}) {
        settings.set(key, L"true");
    }
    settings.set(L"underline_links", L"hover");
    EXPECT_EQ(ie_advanced(context), 0);
    EXPECT_EQ(dword(kInternet, L"SecureProtocols"), 2688u);
    EXPECT_EQ(dword(kInternet, L"EnablePunycode"), 2u);
    EXPECT_EQ(dword(kInternet, L"UrlEncoding"), 0u);
    EXPECT_EQ(dword(std::wstring(kBrowser) + L"Suggested Sites", L"DataStreamEnabledState"), 1u);
    EXPECT_EQ(text(std::wstring(kBrowser) + L"AutoComplete", L"Append Completion"), L"yes");
    EXPECT_EQ(text(std::wstring(kUser) + L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoComplete",
                   L"Append Completion"),
              L"no");
    EXPECT_EQ(text(std::wstring(kBrowser) + L"Main", L"Anchor Underline"), L"hover");
    EXPECT_EQ(dword(std::wstring(kUser) +
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers\\Software Publishing",
                    L"State"),
              0x23C00u);
    EXPECT_EQ(dword(kInternet, L"CertificateRevocation"), 0u);

    Image lost;
    settings.lose(L"send_utf8_query_intranet");
    settings.lose(L"use_sw_rendering");
    EXPECT_EQ(ie_advanced({settings, lost}), kGroupEnded);
    EXPECT_FALSE(at(lost, std::wstring(kBrowser) + L"Main", L"UseSWRender"));
    EXPECT_EQ(dword(lost, kInternet, L"UrlEncoding"), 0u);
    EXPECT_FALSE(at(lost, std::wstring(kBrowser) + L"Control Panel", L"UTF8URLQuery"));
    EXPECT_FALSE(at(lost, kInternet, L"WarnOnPostRedirect"));
}

}  // namespace
}  // namespace webprep
