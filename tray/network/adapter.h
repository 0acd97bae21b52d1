// What the console knows about network adapters, and how it words that.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tray {

// The address and the gateway are the adapter's first ones.
struct Adapter {
    std::wstring description;
    std::wstring address;
    std::wstring gateway;
    std::wstring mac;
};

// A connected adapter with the results of its reachability probes.
struct AdapterReport {
    std::optional<std::wstring> name;
    std::optional<std::wstring> address;
    std::optional<std::wstring> mac;
    std::optional<std::wstring> dns1;
    std::optional<std::wstring> dns2;
    std::optional<std::wstring> gateway;
    bool dns1Reachable = false;
    bool dns2Reachable = false;
    bool gatewayReachable = false;
};

// "00-1A-2B-3C-4D-5E"
std::wstring formatMac(std::span<const uint8_t> bytes);

// Without the suffix that a filter driver adds after " - ". A description with an instance number stays whole.
std::wstring shortDescription(const Adapter& adapter);

// The description and the address of the first two adapters.
std::wstring composeTooltip(const std::vector<Adapter>& adapters);

// The address of the last adapter that has one.
std::optional<std::wstring> lastAssignedAddress(const std::vector<Adapter>& adapters);

}  // namespace tray
