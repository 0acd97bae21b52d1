// The steps of ZoneApply, each on a read-only store session of its own. Each gives true when it could do its work.
#pragma once

#include <urlmon.h>

#include "hostutil/convenience.h"

namespace zoneapply {

inline constexpr vemo::Log kLog{L"ZoneApply"};

// Sets or clears "require server verification" of the intranet and trusted zones.
bool apply_require_https();

// Replaces the site mappings of zone 1, 2 or 4 with the sites of the store.
bool apply_zone_sites(IInternetSecurityManager& manager, int zone);

// The flags byte of the user's default connection, from the store's proxy settings.
bool apply_connection_flags();

}  // namespace zoneapply
