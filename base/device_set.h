// SetupAPI's sets of devices. Link setupapi.
#pragma once

#include <windows.h>
// setupapi.h needs the types of windows.h.
#include <setupapi.h>

#include <optional>
#include <string>
#include <vector>

#include "base/registry.h"

namespace vemo {

using UniqueDeviceSet = Unique<HDEVINFO, SetupDiDestroyDeviceInfoList>;

// A device in a set, which must outlive it. A read that gives nothing leaves its reason in the last error.
struct DeviceEntry {
    HDEVINFO set;
    mutable SP_DEVINFO_DATA data{sizeof data};

    std::optional<std::wstring> instance_id() const {
        wchar_t id[MAX_PATH];
        if (!SetupDiGetDeviceInstanceIdW(set, &data, id, std::size(id), nullptr)) return std::nullopt;
        return id;
    }

    // `which` is an SPDRP_ value. ERROR_INVALID_DATA means that the device lacks the property. `copying` tells
    // whether a failure came only once the size was known.
    std::optional<RegValue> property(DWORD which, bool* copying = nullptr) const {
        RegValue value;
        for (DWORD size = 512;;) {
            value.bytes.resize(size);
            auto* const buffer = reinterpret_cast<BYTE*>(value.bytes.data());
            const bool read = SetupDiGetDeviceRegistryPropertyW(set, &data, which, &value.type, buffer, size, &size);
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
    while (SetupDiEnumDeviceInfo(set.get(), static_cast<DWORD>(devices.size()), &device.data))
        devices.push_back(device);
    return devices;
}

}  // namespace vemo
