// The wired adapters, as the network device file lists them.
#pragma once

#include "tools/common/adapters.h"

namespace tools {

struct EthernetDeviceInfo {
    QString connectionName;
    QString mac;  // with colons
    QString adapterName;
    QString pnpInstanceId;
};

// The device maker's own adapters come first, in reverse order; the others follow in the given order.
std::vector<EthernetDeviceInfo> getEthernetNetworkDevices(const std::vector<Adapter>& adapters,
                                                          const std::vector<MacAddress>& radios);

}  // namespace tools
