// The network adapters and Bluetooth radios of the device, as plain records.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tools {

using MacAddress = std::array<unsigned char, 6>;

// Upper-case hexadecimal digits, with the separator between the bytes if there is one.
QString macText(const MacAddress& mac, char separator = '\0');

enum class Medium { ethernet, wlan, other };

struct Adapter {
    Medium medium = Medium::other;
    std::optional<MacAddress> mac;
    bool connected = false;
    QString description;
    QString connectionName;
    QString adapterName;  // a GUID in braces
};

struct AdapterList {
    std::vector<Adapter> adapters;
    int error = 0;  // the Windows error code that left the list empty
};

// The adapters that have IPv4, in the system's order.
AdapterList listAdapters();

// Empty on a system without Bluetooth.
std::vector<MacAddress> getBluetoothAdapterMACAdresses();

// Whether the adapter has an address, and not that of a radio: Windows lists those as network adapters too.
bool hasOwnAddress(const Adapter& adapter, const std::vector<MacAddress>& radios);

}  // namespace tools
