// Where the information window gets its facts from: files, the registry and Windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tray/info/page_texts.h"
#include "tray/info/product_id.h"

namespace tray {

// An entry that the system information file lacks reads "Unknown ...".
HardwareFacts readHardwareFacts();

DeviceIdentity identifyDevice(const HardwareFacts& facts, const std::wstring& productName);

Machine readMachine();

// Has the uptime tool renew its file first.
Uptime queryUptime();

// One line for each installed hotfix.
std::wstring readHotfixes();

// At most 64, in the order of the folder. A file that cannot be read keeps its place.
std::vector<std::optional<std::wstring>> readLicenseTexts();

}  // namespace tray
