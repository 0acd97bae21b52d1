// Which adapter the device is known by to the management server.
#pragma once

#include "tools/common/adapters.h"

namespace tools {

struct KrtNetworkDevice {
    QString mac;   // twelve digits
    QString type;  // "Ethernet" or "WLAN"
    bool connected = false;
};

// The wired and wireless adapters that are real hardware, in the given order.
std::vector<KrtNetworkDevice> getKrtNetworkDevices(const std::vector<Adapter>& adapters,
                                                   const std::vector<MacAddress>& radios);

// Wired before wireless, then connected before unconnected, then the last of the list.
std::optional<KrtNetworkDevice> chooseDevice(const std::vector<KrtNetworkDevice>& devices);

}  // namespace tools
