// The option groups, each writing one page or corner of the browser's options into the image. Each returns 0 after
// its last row, kGroupEnded after a read that ended it, or the code of a key that could not be created.
#pragma once

#include "browser/webprep/rows.h"

namespace webprep {

int ie_toolbars(const Context& context);
int ie_explorer_bars(const Context& context);
int ie_zoom(const Context& context);
int ie_fullscreen(const Context& context);
int ie_activex_filtering(const Context& context);
int ie_popup_manager(const Context& context);
int ie_smartscreen(const Context& context);
int ie_addons(const Context& context);
int ie_search_provider(const Context& context);
int ie_address_devtools(const Context& context);

int ie_general(const Context& context);

int ie_zones(const Context& context);
// The 51 URL actions of the zone whose key this is; another key writes nothing.
int ie_zone_url_actions(const Context& context, const std::wstring& zone_key);
// The zone's "2500": 0 when the store value is "true", else 3. 0 or -1.
int ie_set_protected_mode(const Context& context, const std::wstring& zone_key, const std::wstring& store_key);

int ie_privacy_popups(const Context& context);
int ie_autocomplete_feeds(const Context& context);
int ie_proxy(const Context& context);
int ie_default_browser(const Context& context);

int ie_advanced(const Context& context);

// The pages of the options dialog, in their order.
void ie_option_pages(const Context& context);

// Every group, in the order in which webprep runs them; their results do not stop the next.
void write_all_groups(const Context& context);

}  // namespace webprep
