#include "tools/MgmtNicPick/choice.h"

#include <QDebug>
#include <algorithm>

namespace tools {
namespace {

constexpr char kEthernet[] = "Ethernet";
constexpr char kWlan[] = "WLAN";

struct Search {
    const char* type;
    bool mustBeConnected;
    const char* announcement;
};

constexpr Search kSearches[] = {
    {kEthernet, true, "First search for connected ethernet devices..."},
    {kEthernet, false, "Second search for not connected ethernet devices..."},
    {kWlan, true, "Third search for connected wireless devices..."},
    {kWlan, false, "Fourth search for wireless devices..."},
};

bool isVirtual(const Adapter& adapter) {
    const auto is = [&](const char* name) { return adapter.description.compare(name, Qt::CaseInsensitive) == 0; };
    return is("NCP Secure Client Virtual NDIS6 Adapter") ||
           (adapter.medium == Medium::wlan && is("Microsoft Wi-Fi Direct Virtual Adapter"));
}

}  // namespace

std::vector<KrtNetworkDevice> getKrtNetworkDevices(const std::vector<Adapter>& adapters,
                                                   const std::vector<MacAddress>& radios) {
    std::vector<KrtNetworkDevice> devices;
    for (const Adapter& adapter : adapters) {
        if (adapter.medium == Medium::other || isVirtual(adapter) || !hasOwnAddress(adapter, radios)) continue;
        devices.push_back(
            {macText(*adapter.mac), adapter.medium == Medium::wlan ? kWlan : kEthernet, adapter.connected});
        qDebug() << adapter.description << devices.back().mac << devices.back().type << adapter.connected;
    }
    return devices;
}

std::optional<KrtNetworkDevice> chooseDevice(const std::vector<KrtNetworkDevice>& devices) {
    for (const Search& search : kSearches) {
        qDebug() << search.announcement;
        const auto last = std::find_if(devices.rbegin(), devices.rend(), [&](const KrtNetworkDevice& device) {
            return device.type == search.type && (device.connected || !search.mustBeConnected);
        });
        if (last != devices.rend()) return *last;
    }
    return std::nullopt;
}

}  // namespace tools
