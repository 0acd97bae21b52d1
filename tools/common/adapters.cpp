#include "tools/common/adapters.h"

#include <winsock2.h>
// These two need the types of winsock2.h.
#include <bluetoothapis.h>
#include <iphlpapi.h>

#include <algorithm>

#include "base/files.h"
#include "hostutil/adapters.h"

namespace tools {
namespace {

Medium mediumOf(IFTYPE type) {
    if (type == IF_TYPE_ETHERNET_CSMACD) return Medium::ethernet;
    return type == IF_TYPE_IEEE80211 ? Medium::wlan : Medium::other;
}

Adapter describe(const IP_ADAPTER_ADDRESSES& entry) {
    Adapter adapter{.medium = mediumOf(entry.IfType),
                    .connected = entry.OperStatus == IfOperStatusUp,
                    .description = QString::fromWCharArray(entry.Description),
                    .connectionName = QString::fromWCharArray(entry.FriendlyName),
                    .adapterName = QString::fromLocal8Bit(entry.AdapterName)};
    if (entry.PhysicalAddressLength > 0) {
        MacAddress& mac = adapter.mac.emplace();
        std::copy_n(entry.PhysicalAddress, mac.size(), mac.begin());
    }
    return adapter;
}

// A radio's address is stored with its last byte first.
MacAddress addressOf(const BLUETOOTH_RADIO_INFO& radio) {
    MacAddress mac;
    std::ranges::reverse_copy(radio.address.rgBytes, mac.begin());
    return mac;
}

}  // namespace

QString macText(const MacAddress& mac, char separator) {
    const QByteArray bytes(reinterpret_cast<const char*>(mac.data()), static_cast<int>(mac.size()));
    return bytes.toHex(separator).toUpper();
}

AdapterList listAdapters() {
    const vemo::hostutil::IpTable<IP_ADAPTER_ADDRESSES> table(0, [](IP_ADAPTER_ADDRESSES* block, ULONG* size) {
        return GetAdaptersAddresses(AF_INET, 0, nullptr, block, size);
    });
    AdapterList list{.error = table.error()};
    for (const IP_ADAPTER_ADDRESSES* entry = table.get(); entry; entry = entry->Next) {
        list.adapters.push_back(describe(*entry));
    }
    return list;
}

std::vector<MacAddress> getBluetoothAdapterMACAdresses() {
    // An embedded Windows may be built without this library, so the programs do not import it.
    const vemo::UniqueModule library(LoadLibraryW(vemo::system_file(L"bthprops.cpl").c_str()));
    const HMODULE api = library.get();
    const auto findFirst = vemo::find_export<decltype(&BluetoothFindFirstRadio)>(api, "BluetoothFindFirstRadio");
    const auto findNext = vemo::find_export<decltype(&BluetoothFindNextRadio)>(api, "BluetoothFindNextRadio");
    const auto findClose = vemo::find_export<decltype(&BluetoothFindRadioClose)>(api, "BluetoothFindRadioClose");
    const auto getInfo = vemo::find_export<decltype(&BluetoothGetRadioInfo)>(api, "BluetoothGetRadioInfo");
    if (!findFirst || !findNext || !findClose || !getInfo) return {};

    BLUETOOTH_FIND_RADIO_PARAMS parameters{.dwSize = sizeof parameters};
    vemo::UniqueHandle radio;
    const HBLUETOOTH_RADIO_FIND search = findFirst(&parameters, radio.put());
    if (!search) return {};
    const vemo::ScopeExit endSearch([&] { findClose(search); });

    std::vector<MacAddress> addresses;
    do {
        BLUETOOTH_RADIO_INFO info{.dwSize = sizeof info};
        if (getInfo(radio.get(), &info) == ERROR_SUCCESS) addresses.push_back(addressOf(info));
    } while (findNext(search, radio.put()));
    return addresses;
}

bool hasOwnAddress(const Adapter& adapter, const std::vector<MacAddress>& radios) {
    return adapter.mac && std::ranges::find(radios, *adapter.mac) == radios.end();
}

}  // namespace tools
