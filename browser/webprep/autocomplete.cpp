// AutoComplete, feeds and the default-browser check.
#include "browser/webprep/groups.h"

namespace webprep {

namespace {

constexpr Bit kAddressBarSources[] = {
    {L"autocomplete_address_bar_browsing_history", 1},
    {L"autocomplete_address_bar_favorites", 4},
};

constexpr Row kAutocompleteFeeds[] = {
    {L"autocomplete_address_bar", L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoComplete",
     L"AutoSuggest", kYesNo},
    {.store = nullptr,
     .key = L"Main\\WindowsSearch",
     .name = L"AutoCompleteGroups",
     .form = kSum,
     .bits = kAddressBarSources},
    {L"autocomplete_address_bar_suggesting_urls", L"DomainSuggestion", L"DomainSuggestion", kFlag, Via::own_quiet},
    {L"autocomplete_forms", L"Main", L"Use FormSuggest", kYesNo},
    {L"autocomplete_forms_username_passwords", L"Main", L"FormSuggest Passwords", kYesNo},
    if_above_true({L"autocomplete_forms_username_passwords_ask", L"Main", L"FormSuggest PW Ask", kYesNo}),
    {L"feed_and_web_slice_mark", L"Feeds", L"AutoMarkAsReadOPV", kFlag, Via::own_quiet},
    {L"feed_and_web_slice_view", L"Feeds", L"TurnOffOPV", kInvertedFlag, Via::own_quiet},
    {L"feed_and_web_slice_discovery", L"Feeds", L"TurnOnClipButton", kInvertedFlag, Via::own_quiet},
};

constexpr Row kDefaultBrowser[] = {{L"notify_default_browser",
                                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                                    L"Check_Associations", kYesNo}};

}  // namespace

int ie_autocomplete_feeds(const Context& context) { return write_rows(context, kAutocompleteFeeds); }

int ie_default_browser(const Context& context) { return write_rows(context, kDefaultBrowser); }

}  // namespace webprep
