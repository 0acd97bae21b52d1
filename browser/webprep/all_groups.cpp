// The order in which the groups run. Each stands alone: what one fails to write does not stop the next.
#include "browser/webprep/groups.h"

namespace webprep {

void write_all_groups(const Context& context) {
    using Group = int (*)(const Context&);
    static constexpr Group kBefore[] = {ie_toolbars,          ie_explorer_bars, ie_zoom,       ie_fullscreen,
                                        ie_activex_filtering, ie_popup_manager, ie_smartscreen};
    static constexpr Group kAfter[] = {ie_addons, ie_search_provider, ie_address_devtools};
    for (const Group group : kBefore) group(context);
    ie_option_pages(context);
    for (const Group group : kAfter) group(context);
}

void ie_option_pages(const Context& context) {
    using Group = int (*)(const Context&);
    static constexpr Group kPages[] = {ie_general, ie_zones,           ie_privacy_popups, ie_autocomplete_feeds,
                                       ie_proxy,   ie_default_browser, ie_advanced};
    for (const Group group : kPages) group(context);
}

}  // namespace webprep
