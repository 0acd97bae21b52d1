// The WLAN adapters that a worker has seen, and which of them have the device's profile. Needs no Windows.
#pragma once

#include <string>
#include <vector>

namespace devservices {

struct Adapter {
    std::string id;  // the GUID in braces, compared with case
    bool present = false;
    bool configured = false;  // never cleared but by a failed application
};

class AdapterList {
public:
    // A detection clears every present flag, then marks what it finds.
    void begin_detection();
    void mark_present(const std::string& id);
    // 0 when a present adapter has the profile, which leaves the others alone; else the number of present adapters.
    int detection_result() const;

    std::vector<Adapter>& adapters() { return adapters_; }

private:
    std::vector<Adapter> adapters_;  // in the order first seen
};

}  // namespace devservices
