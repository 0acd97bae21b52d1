// The general page: start page, tabs, history and cache, website storage, colours, languages, formatting, style
// sheet and captions.
#include "browser/webprep/groups.h"

namespace webprep {

namespace {

#define INTERNET_SETTINGS L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"

// Three rows stand twice, as they always have: each is read and written again, and a failure is logged twice.
constexpr Row kGeneral[] = {
    creating_key({L"startpage", L"Main", L"Start Page", kText}),
    creating_key({L"continues_browsing", L"ContinuousBrowsing", L"Enabled", kFlag}),
    creating_key({L"tabs_warnonclose", L"TabbedBrowsing", L"WarnOnClose", kFlag}),
    {L"tabs_switchforeground", L"TabbedBrowsing", L"OpenInForeground", kFlag},
    {L"tabs_switchforeground", L"TabbedBrowsing", L"OpenInForeground", kFlag},
    {L"tabs_show_preview_in_taskbar", L"TabbedBrowsing", L"ThumbnailBehavior", kFlag},
    {L"tabs_groups", L"TabbedBrowsing", L"Groups", kFlag},
    if_above_false({L"tabs_newtab_next_to_current", L"TabbedBrowsing", L"NewTabNextToCurrent", kFlag}),
    {L"tabs_open_all_homepages", L"TabbedBrowsing", L"OpenAllHomePages", kInvertedFlag},
    {L"tabs_newtabpageshow", L"TabbedBrowsing", L"NewTabPageShow", kNumber},
    {L"tabs_popups_use_new_windows", L"TabbedBrowsing", L"PopupsUseNewWindows", kNumber},
    {L"tabs_shortcutbehavior", L"TabbedBrowsing", L"ShortcutBehavior", kNumber},
    {L"clear_browsing_history_on_exit", L"Privacy", L"ClearBrowsingHistoryOnExit", kFlag},
    {L"temporary_internet_files_check", INTERNET_SETTINGS, L"SyncMode5", kNumber},
    {L"temporary_internet_files_check", INTERNET_SETTINGS, L"SyncMode5", kNumber},
    {L"temporary_internet_files_cache", INTERNET_SETTINGS L"\\5.0\\Cache", L"ContentLimit", kNumber},
    {nullptr, INTERNET_SETTINGS L"\\5.0\\Cache\\Content", L"CacheLimit", kKibibytes},
    {L"temporary_internet_files_location",
     L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", L"Cache", kExpandableText},
    {L"url_history", INTERNET_SETTINGS L"\\Url History", L"DaysToKeep", kNumber},
    {L"allow_website_caches_and_databases", L"BrowserStorage\\AppCache", L"AllowWebSiteCaches", kFlag},
    {nullptr, L"BrowserStorage\\IndexedDB", L"AllowWebSiteDatabases", kFlag},
    {L"website_caches_and_databases_notify", L"BrowserStorage", L"DefaultDomainCacheLimitInMB", kNumber},
    {L"colors_use_hover_color", L"Settings", L"Use Anchor Hover Color", kCapitalYesNo},
    if_above_true({L"colors_hover", L"Settings", L"Anchor Color Hover", kText}),
    {L"colors_use_windows_colors", L"Main", L"Use_DlgBox_Colors", kYesNo},
    if_above_false({L"colors_text", L"Settings", L"Text Color", kText}),
    if_above_false({L"colors_background", L"Settings", L"Background Color", kText}),
    if_above_false({L"colors_visited", L"Settings", L"Anchor Color Visited", kText}),
    if_above_false({L"colors_unvisited", L"Settings", L"Anchor Color", kText}),
    {L"language_prefix", L"Toolbar\\QuickComplete", L"ShiftQuickCompletePrefix", kFlag},
    {L"language_suffix", L"Toolbar\\QuickComplete", L"ShiftQuickCompleteSuffix", kText},
    {L"formating_ignore_colors", L"Settings", L"Always Use My Colors", kFlag},
    {L"formating_ignore_font_styles", L"Settings", L"Always Use My Font Face", kFlag},
    {L"formating_ignore_font_sizes", L"Settings", L"Always Use My Size Face", kFlag},
    {L"use_custom_style_sheet", L"Styles", L"Use My Stylesheet", kFlag},
    if_above_true({L"custom_stylesheet", L"Styles", L"User Stylesheet", kText}),
    // The site's own caption settings count unless the user's are chosen.
    {L"captions_ignore_default_caption", L"Settings\\Captions", L"UseSiteDefaultCaptionSettings", kInvertedFlag},
    if_above_true({L"captions_font_family", L"Settings\\Captions", L"FontFamily", kText}),
    if_above_true({L"captions_font_size", L"Settings\\Captions", L"FontSize", kText}),
    if_above_true({L"captions_font_style", L"Settings\\Captions", L"FontOutline", kText}),
    if_above_true({L"captions_font_style", L"Settings\\Captions", L"FontOutline", kText}),
    if_above_true({L"captions_color_font", L"Settings\\Captions", L"FontColor", kText}),
    if_above_true({L"captions_color_background", L"Settings\\Captions", L"BackgroundColor", kText}),
    // Logs of a failed write have always named it in this spelling.
    if_above_true({.store = L"captions_color_window",
                   .key = L"Settings\\Captions",
                   .name = L"Windowcolor",
                   .form = kText,
                   .logged_name = L"WindowColor"}),
};

#undef INTERNET_SETTINGS

}  // namespace

int ie_general(const Context& context) { return write_rows(context, kGeneral); }

}  // namespace webprep
