#include "tools/NicInventory/ethernet_devices.h"

#include <QDebug>
#include <algorithm>

#include "hostutil/adapters.h"

namespace tools {
namespace {

// The maker's address prefixes. These are locally administered ones: a maker builds with those registered to it.
constexpr const char* macAddressVendorStrings[] = {"02:56:45", "06:56:45", "0A:56:45", "0E:56:45", "12:56:45"};

bool isVemoVendorMac(const QString& mac) {
    return std::ranges::any_of(macAddressVendorStrings, [&](const char* prefix) { return mac.contains(prefix); });
}

QString getPnpInstanceIdByAdaptername(const QString& adapterName) {
    const std::wstring key = vemo::hostutil::kNetworkClassKey + (L'\\' + adapterName.toStdWString()) + L"\\Connection";
    return QString::fromStdWString(vemo::read_text(HKEY_LOCAL_MACHINE, key, L"PnPInstanceId").value_or(L""));
}

}  // namespace

std::vector<EthernetDeviceInfo> getEthernetNetworkDevices(const std::vector<Adapter>& adapters,
                                                          const std::vector<MacAddress>& radios) {
    std::vector<EthernetDeviceInfo> devices;
    for (const Adapter& adapter : adapters) {
        if (adapter.medium != Medium::ethernet || !hasOwnAddress(adapter, radios)) continue;
        const EthernetDeviceInfo device{adapter.connectionName, macText(*adapter.mac, ':'), adapter.adapterName,
                                        getPnpInstanceIdByAdaptername(adapter.adapterName)};
        qDebug() << "AdapterName:" << device.adapterName << "ConnectionName:" << device.connectionName
                 << "MacAddress:" << device.mac << "PnpInstanceId:" << device.pnpInstanceId;
        devices.insert(isVemoVendorMac(device.mac) ? devices.begin() : devices.end(), device);
    }
    return devices;
}

}  // namespace tools
