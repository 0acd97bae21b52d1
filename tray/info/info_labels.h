// The translated texts of the device information window.
#pragma once

#include <functional>
#include <string>

namespace tray {

struct InfoLabels {
    std::wstring title, close, next, previous;
    std::wstring informationTab, licensesTab, hotfixesTab, aboutTab, networkInfoTab;
    std::wstring licenseHeader, hotfixHeader;
    std::wstring product, productName, productId, copyright, website, version;
    std::wstring hardware, model, cpuSpeed, cpuVersion, memory, flash;
    std::wstring network, hostname, networkInterface, ipAddress, macAddress;
    std::wstring uptime, totalUsage, lastBoot, weeks, days, hours, minutes, seconds;
    std::wstring availabilityCheck, managementServer, ok, notAvailable, dnsServer, defaultGateway;
};

// Gives the text for a label's key and its built-in default.
using LabelLookup = std::function<std::wstring(const wchar_t* key, const wchar_t* fallback)>;

InfoLabels loadInfoLabels(const LabelLookup& lookup);

}  // namespace tray
