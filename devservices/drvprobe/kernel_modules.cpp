#include "devservices/drvprobe/kernel_modules.h"

#include <windows.h>
// psapi.h needs the types of windows.h.
#include <psapi.h>

namespace devservices {

LoadedModules loaded_modules() {
    LoadedModules modules;
    void* addresses[kModuleSlots] = {};
    DWORD bytes = 0;
    modules.listed = K32EnumDeviceDrivers(addresses, sizeof addresses, &bytes);
    modules.reported_slots = bytes / sizeof addresses[0];
    if (!modules.listed || modules.reported_slots >= kModuleSlots) return modules;
    for (std::size_t slot = 0; slot < modules.reported_slots; ++slot) {
        wchar_t name[1024];
        const DWORD length = K32GetDeviceDriverBaseNameW(addresses[slot], name, std::size(name));
        modules.base_names.push_back(length ? std::optional<std::wstring>(std::wstring(name, length)) : std::nullopt);
    }
    return modules;
}

}  // namespace devservices
