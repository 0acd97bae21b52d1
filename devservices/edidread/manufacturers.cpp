#include "devservices/edidread/manufacturers.h"

#include <algorithm>

#include "base/text.h"

namespace devservices {
namespace {

struct Manufacturer {
    std::string_view id;
    std::string_view name;
};

// Generated at build time from the public list of manufacturer ids.
constexpr Manufacturer kManufacturers[] = {
#include "pnp_ids.inc"
};

}  // namespace

std::string_view manufacturer_name(std::string_view id) {
    const auto found = std::find_if(std::begin(kManufacturers), std::end(kManufacturers),
                                    [id](const Manufacturer& entry) { return vemo::equals_nocase(entry.id, id); });
    return found == std::end(kManufacturers) ? std::string_view() : found->name;
}

}  // namespace devservices
