// SetupAPI's sets of devices. The functions used here are bound at their first call: the library brings the window
// libraries with it, which the helper library's users would otherwise load before their first line.
#pragma once

#include <windows.h>
// setupapi.h needs the types of windows.h.
#include <setupapi.h>

#include <optional>
#include <string>
#include <vector>

#include "base/registry.h"
#include "base/system_library.h"

namespace vemo {

namespace late {
inline constexpr wchar_t kSetup[] = L"setupapi.dll";
// Its failure is INVALID_HANDLE_VALUE, which no constant can hold; a UniqueDeviceSet takes null for it alike.
inline constinit const SystemFunction<decltype(&::SetupDiCreateDeviceInfoList)> SetupDiCreateDeviceInfoList{
    kSetup, "SetupDiCreateDeviceInfoList", nullptr};
inline constinit const SystemFunction<decltype(&::SetupDiDestroyDeviceInfoList)> SetupDiDestroyDeviceInfoList{
    kSetup, "SetupDiDestroyDeviceInfoList", FALSE};
inline constinit const SystemFunction<decltype(&::SetupDiOpenDeviceInfoW)> SetupDiOpenDeviceInfoW{
    kSetup, "SetupDiOpenDeviceInfoW", FALSE};
inline constinit const SystemFunction<decltype(&::SetupDiEnumDeviceInfo)> SetupDiEnumDeviceInfo{
    kSetup, "SetupDiEnumDeviceInfo", FALSE};
inline constinit const SystemFunction<decltype(&::SetupDiGetDeviceInstanceIdW)> SetupDiGetDeviceInstanceIdW{
    kSetup, "SetupDiGetDeviceInstanceIdW", FALSE};
inline constinit const SystemFunction<decltype(&::SetupDiGetDeviceRegistryPropertyW)> SetupDiGetDeviceRegistryPropertyW{
    kSetup, "SetupDiGetDeviceRegistryPropertyW", FALSE};
}  // namespace late

inline BOOL destroy_device_set(HDEVINFO set) { return late::SetupDiDestroyDeviceInfoList(set); }

using UniqueDeviceSet = Unique<HDEVINFO, destroy_device_set>;

// A device in a set, which must outlive it. A read that gives nothing leaves its reason in the last error.
struct DeviceEntry {
    HDEVINFO set;
    mutable SP_DEVINFO_DATA data{sizeof data};

    std::optional<std::wstring> instance_id() const {
        wchar_t id[MAX_PATH];
        if (!late::SetupDiGetDeviceInstanceIdW(set, &data, id, std::size(id), nullptr)) return std::nullopt;
        return id;
    }

    // `which` is an SPDRP_ value. ERROR_INVALID_DATA means that the device lacks the property. `copying` tells
    // whether a failure came only once the size was known.
    std::optional<RegValue> property(DWORD which, bool* copying = nullptr) const {
        RegValue value;
        for (DWORD size = 512;;) {
            value.bytes.resize(size);
            auto* const buffer = reinterpret_cast<BYTE*>(value.bytes.data());
            const bool read =
                late::SetupDiGetDeviceRegistryPropertyW(set, &data, which, &value.type, buffer, size, &size);
            if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER && size > value.bytes.size()) {
                if (copying) *copying = true;
                continue;
            }
            if (!read) return std::nullopt;
            value.bytes.resize(size);
            return value;
        }
    }
};

// The devices of a set. Afterwards the last error is ERROR_NO_MORE_ITEMS unless the walk broke off.
inline std::vector<DeviceEntry> devices_of(const UniqueDeviceSet& set) {
    std::vector<DeviceEntry> devices;
    DeviceEntry device{set.get()};
    while (late::SetupDiEnumDeviceInfo(set.get(), static_cast<DWORD>(devices.size()), &device.data))
        devices.push_back(device);
    return devices;
}

}  // namespace vemo
