#include "tray/info/info_labels.h"

namespace tray {
namespace {

struct LabelRow {
    std::wstring InfoLabels::*slot;
    const wchar_t* key;
    const wchar_t* fallback;
};

constexpr LabelRow kLabels[] = {
    {&InfoLabels::title, L"userinterface.message.devicetray.deviceinformation", L"VEMO Device Information"},
    {&InfoLabels::informationTab, L"userinterface.message.devicetray.infotab", L"Information"},
    {&InfoLabels::licensesTab, L"userinterface.message.devicetray.licensetab", L"Licenses"},
    {&InfoLabels::hotfixesTab, L"userinterface.message.devicetray.patchestab", L"Hotfixes"},
    {&InfoLabels::aboutTab, L"userinterface.message.devicetray.abouttab", L"About"},
    {&InfoLabels::product, L"userinterface.message.devicetray.product", L"Product"},
    {&InfoLabels::productId, L"userinterface.message.devicetray.productid", L"Product ID"},
    {&InfoLabels::cpuSpeed, L"userinterface.message.devicetray.cpuspeed", L"CPU Speed"},
    {&InfoLabels::cpuVersion, L"userinterface.message.devicetray.cpuversion", L"CPU Version"},
    {&InfoLabels::memory, L"userinterface.message.devicetray.memorysize", L"RAM"},
    {&InfoLabels::flash, L"userinterface.message.devicetray.flashsize", L"CompactFlash Size"},
    {&InfoLabels::close, L"userinterface.message.devicetray.closebutton", L"Close"},
    {&InfoLabels::next, L"userinterface.message.devicetray.nextbutton", L"Next"},
    {&InfoLabels::previous, L"userinterface.message.devicetray.previousbutton", L"Previous"},
    {&InfoLabels::hardware, L"userinterface.message.devicetray.hardware", L"Hardware"},
    {&InfoLabels::network, L"userinterface.message.devicetray.network", L"Network"},
    {&InfoLabels::networkInterface, L"userinterface.message.devicetray.interface", L"Networkinterface"},
    {&InfoLabels::ipAddress, L"userinterface.message.devicetray.ipaddress", L"IP Address"},
    {&InfoLabels::macAddress, L"userinterface.message.devicetray.macaddress", L"MAC Address"},
    {&InfoLabels::licenseHeader, L"userinterface.message.devicetray.licenseinformation",
     L"License information about software used in this product"},
    {&InfoLabels::hotfixHeader, L"userinterface.message.devicetray.hotfixesinformation",
     L"List of Microsoft Hotfixes applied to this product"},
    {&InfoLabels::copyright, L"userinterface.message.devicetray.product.copyright", L"Copyright"},
    {&InfoLabels::website, L"userinterface.message.devicetray.product.website", L"Website"},
    {&InfoLabels::version, L"userinterface.message.devicetray.product.version", L"Version"},
    {&InfoLabels::hostname, L"network.dns.hostname", L"Hostname"},
    {&InfoLabels::productName, L"userinterface.message.devicetray.product.productname", L"Productname"},
    {&InfoLabels::uptime, L"userinterface.message.devicetray.uptime", L"Uptime"},
    {&InfoLabels::totalUsage, L"userinterface.message.devicetray.totalusage", L"Total usage"},
    {&InfoLabels::lastBoot, L"userinterface.message.devicetray.lastboot", L"Last boot"},
    {&InfoLabels::weeks, L"userinterface.message.devicetray.weeks", L"week(s)"},
    {&InfoLabels::days, L"userinterface.message.devicetray.days", L"day(s)"},
    {&InfoLabels::hours, L"userinterface.message.devicetray.hours", L"hour(s)"},
    {&InfoLabels::minutes, L"userinterface.message.devicetray.minutes", L"minute(s)"},
    {&InfoLabels::seconds, L"userinterface.message.devicetray.seconds", L"second(s)"},
    {&InfoLabels::model, L"userinterface.message.devicetray.product", L"Product"},
    {&InfoLabels::networkInfoTab, L"userinterface.message.devicetray.networkinfo", L"Network Info"},
    {&InfoLabels::availabilityCheck, L"userinterface.message.devicetray.availabilitycheck", L"Availability Check"},
    {&InfoLabels::managementServer, L"userinterface.message.devicetray.krtLabel", L"Fleetdeck"},
    {&InfoLabels::ok, L"userinterface.message.devicetray.ok", L"OK"},
    {&InfoLabels::notAvailable, L"userinterface.message.devicetray.notavailable", L"NOT AVAILABLE"},
    {&InfoLabels::dnsServer, L"userinterface.message.devicetray.dnsserver", L"DNS Server:"},
    {&InfoLabels::defaultGateway, L"userinterface.message.devicetray.defaultgateway", L"Default Gateway:"},
};

}  // namespace

InfoLabels loadInfoLabels(const LabelLookup& lookup) {
    InfoLabels labels;
    for (const LabelRow& row : kLabels) labels.*row.slot = lookup(row.key, row.fallback);
    return labels;
}

}  // namespace tray
