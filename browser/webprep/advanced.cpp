// The advanced page: accessibility, browsing, international, multimedia and security options.
#include "browser/webprep/groups.h"

namespace webprep {

namespace {

#define INTERNET_SETTINGS L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"

constexpr Form kStateWord{Form::dword_choice, 0x23C00, 0x23E00};

constexpr Bit kIdn[] = {{L"send_idn_for_intranet", 2}, {L"send_idn_for_non_intranet", 1}};
constexpr Bit kUtf8Query[] = {{L"send_utf8_query_intranet", 2}, {L"send_utf8_query_non_intranet", 1}};
constexpr Bit kProtocols[] = {
    {L"allowssl2", 8}, {L"allowssl3", 32}, {L"allowtls1", 128}, {L"allowtls1_1", 512}, {L"allowtls1_2", 2048},
};

constexpr Row setter(const wchar_t* store, const wchar_t* key, const wchar_t* name, Form form) {
    return {store, key, name, form, Via::setter};
}

// Those that combine store values, and the plain text of the underline choice.
constexpr Row own(const wchar_t* store, const wchar_t* key, const wchar_t* name, Form form,
                  std::span<const Bit> bits = {}) {
    return {store, key, name, form, Via::own_strict, When::always, false, bits};
}

constexpr Row kAdvanced[] = {
    setter(L"use_sw_rendering", L"Main", L"UseSWRender", kFlag),
    setter(L"always_expand_alt_text_for_images", L"Main", L"Expand Alt Text", kYesNo),
    setter(L"enable_caret_browsing_for_new_windows_and_tabs", L"CaretBrowsing", L"EnableOnStartup", kFlag),
    setter(L"move_system_caret", L"Main", L"Move System Caret", kYesNo),
    setter(L"play_system_sounds", L"Main", L"PlaySounds", kFlag),
    setter(L"reset_textsize_to_medium", L"Zoom", L"ResetTextSizeOnStartup", kFlag),
    setter(L"reset_zoomlevel", L"Zoom", L"ResetZoomOnStartup2", kFlag),
    setter(L"close_unused_folders", L"Main", L"NscSingleExpand", kFlag),
    setter(L"disable_script_debugging_ie", L"Main", L"DisableScriptDebuggerIE", kYesNo),
    setter(L"disable_script_debugging", L"Main", L"Disable Script Debugger", kYesNo),
    setter(L"notify_every_script_error", L"Main", L"Error Dlg Displayed On Every Error", kYesNo),
    setter(L"display_accelerator_button", L"Services", L"SelectionActivityButtonDisable", kFlag),
    setter(L"enable_crash_recovery", L"Recovery", L"AutoRecover", kFlag),
    setter(L"enable_ftp_folder_view", L"Software\\Microsoft\\FTP", L"Use Web Based FTP", kYesNo),
    setter(L"enable_suggested_sites", L"Suggested Sites", L"Enabled", kFlag),
    setter(L"enable_suggested_sites", L"Suggested Sites", L"DataStreamEnabledState", kFlag),
    setter(L"enable_browser_extensions", L"Main", L"Enable Browser Extensions", kYesNo),
    setter(L"enable_visual_styles", L"Main", L"UseThemes", kFlag),
    setter(L"goto_intranet_site", L"Main", L"GotoIntranetSiteForSingleWordEntry", kFlag),
    setter(L"load_content_in_background", L"PrefetchPrerender", L"Enabled", kFlag),
    setter(L"notify_download_complete", L"Main", L"NotifyDownloadComplete", kYesNo),
    setter(L"errordlgdisplay", L"Main", L"Friendly http errors", kYesNo),
    own(L"underline_links", L"Main", L"Anchor Underline", kText),
    setter(L"use_inline_autocomplete_file_explorer",
           L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoComplete", L"Append Completion", kYesNo),
    setter(L"use_inline_autocomplete_ie", L"AutoComplete", L"Append Completion", kYesNo),
    setter(L"use_most_recent_order", L"TabbedBrowsing", L"UseMRUSwitching", kYesNo),
    setter(L"use_passive_ftp", L"Software\\Microsoft\\FTP", L"Use PASV", kYesNo),
    setter(L"use_smooth_scrolling", L"Main", L"SmoothScroll", kFlag),
    setter(L"use_http_1_1", INTERNET_SETTINGS, L"EnableHttp1_1", kFlag),
    setter(L"use_http_1_1_proxy", INTERNET_SETTINGS, L"ProxyHttp1.1", kFlag),
    setter(L"always_show_encoded_addresses", INTERNET_SETTINGS, L"ShowPunycode", kFlag),
    own(nullptr, INTERNET_SETTINGS, L"EnablePunycode", kSum, kIdn),
    setter(L"send_url_as_utf8", INTERNET_SETTINGS, L"UrlEncoding", kInvertedFlag),
    own(nullptr, L"Control Panel", L"UTF8URLQuery", kSum, kUtf8Query),
    setter(L"show_notification_bar_encoded_addresses", L"Control Panel", L"DisableIDNPrompt", kFlag),
    setter(L"enable_alt_codecs_html5", L"Main", L"EnableAlternativeCodec", kYesNo),
    setter(L"enable_auto_image_resizing", L"Main", L"Enable AutoImageResize", kYesNo),
    setter(L"play_animations", L"Main", L"Play_Animations", kYesNo),
    setter(L"backgroundsounds", L"Main", L"Play_Background_Sounds", kYesNo),
    setter(L"show_image_placeholders", L"Main", L"Show image placeholders", kFlag),
    setter(L"inlineimages", L"Main", L"Display Inline Images", kYesNo),
    setter(L"allow_active_content_cd", L"Main\\FeatureControl\\FEATURE_LOCALMACHINE_LOCKDOWN\\Settings",
           L"LOCALMACHINE_CD_UNLOCK", kFlag),
    setter(L"allow_active_content", L"Main\\FeatureControl\\FEATURE_LOCALMACHINE_LOCKDOWN\\Settings", L"iexplore.exe",
           kInvertedFlag),
    setter(L"allow_run_software_invalid_sig", L"Download", L"RunInvalidSignatures", kFlag),
    setter(L"block_unsecured_images", L"Main", L"MixedContentBlockImages", kFlag),
    own(L"check_for_publishers_certificate_revocation",
        L"Software\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers\\Software Publishing", L"State",
        kStateWord),
    setter(L"check_for_server_certificate_revocation", INTERNET_SETTINGS, L"CertificateRevocation", kFlag),
    setter(L"check_for_signatures_downloaded_programs", L"Download", L"CheckExeSignatures", kYesNo),
    setter(L"disable_caching_ssl_Pages", INTERNET_SETTINGS, L"DisableCachingOfSSLPages", kFlag),
    setter(L"empty_temp_internet_files_on_close", INTERNET_SETTINGS L"\\5.0\\Cache", L"Persistent", kFlag),
    setter(L"enable_dom_storage", L"Main", L"DOMStorage", kFlag),
    setter(L"enable_windows_authentication", L"Main", L"EnableNegotiate", kFlag),
    setter(L"enable_xmlhttp", L"Main", L"XMLHTTP", kFlag),
    setter(L"enable_strict_p3p_validation", INTERNET_SETTINGS, L"EnforceP3PValidity", kFlag),
    setter(L"send_do_not_track", L"Main", L"DoNotTrack", kFlag),
    own(nullptr, INTERNET_SETTINGS, L"SecureProtocols", kSum, kProtocols),
    setter(L"warn_certificate_address_missmatch", INTERNET_SETTINGS, L"WarnonBadCertRecving", kFlag),
    setter(L"warnonzonecrossing", INTERNET_SETTINGS, L"WarnonZoneCrossing", kFlag),
    setter(L"warnonpostredirect", INTERNET_SETTINGS, L"WarnOnPostRedirect", kFlag),
};

#undef INTERNET_SETTINGS

}  // namespace

int ie_advanced(const Context& context) { return write_rows(context, kAdvanced); }

}  // namespace webprep
