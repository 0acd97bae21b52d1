// The product id that the information window shows. The agent reports one too, by rules of its own.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace tray {

enum class Model {
    arvelo,
    brisane,
    quellan,
    sorvik,
    tolmera,
    vandrel,
    pellisk,
    ormadin,
    kaldrin,
    mirovet,
    nesvarin,
    ulvaro,
    zentrav,
    yorvane,
};

// `older` is every system that has no path table; `other` is a supported one without a code of its own.
enum class System { older, wes7, windows7, windows10, other };

// Entries of the system information file.
struct HardwareFacts {
    std::wstring cpuSpeed;
    std::wstring cpuVersion;
    std::wstring chipset;
    std::wstring matrox;
    std::wstring touchscreen;
    std::wstring eGalax;
    std::wstring model;
};

struct DeviceIdentity {
    System system = System::other;
    bool is64Bit = false;
    bool isAgentProduct = false;
    std::wstring productName;
    std::set<Model> models;
    bool hasAsm1042a = false;
    HardwareFacts facts;
};

// Nothing for the agent product on a system that has no code.
std::optional<std::wstring> productIdOf(const DeviceIdentity& device);

}  // namespace tray
