// NicInventory: writes the list of wired network adapters, for tools outside the product.
#include <cstdlib>

#include "base/files.h"
#include "hostutil/logging.h"
#include "hostutil/path_table.h"
#include "tools/NicInventory/ethernet_devices.h"
#include "tools/common/instance_lock.h"
#include "tools/common/options.h"
#include "tools/common/text_files.h"

namespace tools {
namespace {

constexpr wchar_t kLogName[] = L"NicInventory";

std::vector<EthernetDeviceInfo> findDevices() {
    const std::vector<MacAddress> radios = getBluetoothAdapterMACAdresses();
    const auto [adapters, error] = listAdapters();
    if (error == ERROR_NOT_ENOUGH_MEMORY) {
        xplogErr(kLogName, L"Memory allocation failed for IP_ADAPTER_ADDRESSES struct");
    } else if (error) {
        xplogErr(kLogName, L"GetAdaptersAddresses failed!, err: %i", error);
    }
    return getEthernetNetworkDevices(adapters, radios);
}

QStringList linesOf(const std::vector<EthernetDeviceInfo>& devices) {
    QStringList lines{"<network>"};
    for (int index = 0; const EthernetDeviceInfo& device : devices) {
        const QString number = QString::number(index++);
        lines << tagged("ethernet" + number, device.connectionName) << tagged("pnpid" + number, device.pnpInstanceId)
              << tagged("guid" + number, device.adapterName) << tagged("mac" + number, device.mac);
    }
    return lines << "</network>";
}

class NicInventory : public QObject {
public:
    // False when the file could not be written.
    bool writeDeviceList() const;

private:
    std::vector<EthernetDeviceInfo> devices_ = findDevices();
};

bool NicInventory::writeDeviceList() const {
    const std::wstring path = keyvallist_ValueByKey(L"network_devices_ini");
    vemo::remove_file(path);
    if (writeLines(path, linesOf(devices_)) == 0) return true;
    xplogErr(kLogName, L"Error opening: %s", path.c_str());
    return false;
}

int run() {
    xplogDbg(kLogName, L"\nStart NicInventory.exe");
    InstanceLock lock("NicInventory.exe");
    if (!lock.claim()) return -1;

    Options options("Description: Gets information about ethernet hardware devices",
                    {{"updatedevicelist", "(Updates the list of ethernet devices."}});
    if (const auto exitCode = options.read()) return *exitCode;
    if (!options.isSet("updatedevicelist")) return options.printHelp();

    const bool written = NicInventory().writeDeviceList();
    xplogDbg(kLogName, L"\nEnd NicInventory.exe");
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace tools

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    return tools::run();
}
