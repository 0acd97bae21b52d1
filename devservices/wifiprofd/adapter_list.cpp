#include "devservices/wifiprofd/adapter_list.h"

#include <algorithm>

namespace devservices {

void AdapterList::begin_detection() {
    for (Adapter& adapter : adapters_) adapter.present = false;
}

void AdapterList::mark_present(const std::string& id) {
    const auto known = std::find_if(adapters_.begin(), adapters_.end(), [&](const Adapter& a) { return a.id == id; });
    if (known != adapters_.end()) {
        known->present = true;
    } else {
        adapters_.push_back({id, true, false});
    }
}

int AdapterList::detection_result() const {
    if (std::any_of(adapters_.begin(), adapters_.end(), [](const Adapter& a) { return a.present && a.configured; }))
        return 0;
    return static_cast<int>(
        std::count_if(adapters_.begin(), adapters_.end(), [](const Adapter& a) { return a.present; }));
}

}  // namespace devservices
