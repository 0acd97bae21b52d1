// MgmtNicPick: chooses the adapter that talks to the management server, and leaves its address for the agent.
#include <QDebug>
#include <cstdlib>

#include "base/registry.h"
#include "hostutil/logging.h"
#include "tools/MgmtNicPick/choice.h"
#include "tools/common/instance_lock.h"
#include "tools/common/options.h"

namespace tools {
namespace {

constexpr wchar_t kLogName[] = L"MgmtNicPick";
constexpr wchar_t kNetworkKey[] = L"SOFTWARE\\VEMO\\AGENT\\NETWORK";

bool store(const wchar_t* name, const QString& text) {
    const LSTATUS error = vemo::write_text(HKEY_LOCAL_MACHINE, kNetworkKey, name, text.toStdWString());
    if (error) xplogErr(kLogName, L"Can not write %s to Windows Registry! err: %i", name, static_cast<int>(error));
    return !error;
}

// Without a device to choose it writes nothing, and that is no failure.
class MgmtNicPick : public QObject {
public:
    MgmtNicPick();

    bool updateMac() const;
    bool setLocalDevice() const { return !m_krtNetworkDevice || store(L"localdevice", m_krtNetworkDevice->mac); }
    static bool resetLocalDevice() { return store(L"localdevice", ""); }

private:
    std::optional<KrtNetworkDevice> m_krtNetworkDevice;
};

MgmtNicPick::MgmtNicPick() {
    const std::vector<MacAddress> radios = getBluetoothAdapterMACAdresses();
    const auto [adapters, error] = listAdapters();
    if (error == ERROR_NOT_ENOUGH_MEMORY) {
        xplogErr(kLogName, L"Memory allocation failed for IP_ADAPTER_ADDRESSES struct");
    } else if (error) {
        xplogErr(kLogName, L"GetAdaptersAddresses failed!");
    }
    m_krtNetworkDevice = chooseDevice(getKrtNetworkDevices(adapters, radios));
    if (m_krtNetworkDevice) qDebug().noquote() << "m_krtNetworkDevice =" << m_krtNetworkDevice->mac;
}

bool MgmtNicPick::updateMac() const {
    if (!m_krtNetworkDevice) return true;
    return store(L"krt_agent_mac", m_krtNetworkDevice->mac) && store(L"krt_agent_if_type", m_krtNetworkDevice->type);
}

bool carryOut(const Options& options) {
    const bool update = options.isSet("updatemac");
    const bool set = options.isSet("setlocaldevice");
    if (!update && !set) return MgmtNicPick::resetLocalDevice();

    if (options.isSet("resetlocaldevice")) qDebug() << "resetlocaldevice has no effect beside another option";
    const MgmtNicPick pick;
    const bool updated = !update || pick.updateMac();
    return (!set || pick.setLocalDevice()) && updated;
}

int run() {
    xplogDbg(kLogName, L"\nStart MgmtNicPick.exe");
    InstanceLock lock("MgmtNicPick.exe");
    if (!lock.claim()) return -1;

    Options options("Description: Gets hardware (MAC) for NIC device communicating with KRT Server",
                    {{"updatemac", "(Update KRT MAC address in Windows Registry)."},
                     {"setlocaldevice", "(Stores KRT MAC address in cfgstored settings)."},
                     {"resetlocaldevice", "(Deletes KRT MAC address in cfgstored settings)."}});
    if (const auto exitCode = options.read()) return *exitCode;
    if (options.optionNames().isEmpty()) return options.printHelp();

    const bool written = carryOut(options);
    xplogDbg(kLogName, L"\nEnd MgmtNicPick.exe");
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace tools

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    return tools::run();
}
