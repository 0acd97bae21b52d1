// The makers of monitors by their Plug and Play id. Needs no Windows.
#pragma once

#include <string_view>

namespace devservices {

// The company's name in UTF-8; empty for an id that the list lacks. Letter case does not matter.
std::string_view manufacturer_name(std::string_view id);

}  // namespace devservices
