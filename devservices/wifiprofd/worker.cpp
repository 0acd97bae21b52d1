#include "devservices/wifiprofd/worker.h"

#include <winsock2.h>
// iphlpapi.h, which net_interfaces.h needs, wants winsock2.h first.
#include <iphlpapi.h>

#include <atomic>
#include <optional>
#include <vector>

#include "base/boundary.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"
#include "base/security.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "devservices/wifiprofd/adapter_list.h"
#include "devservices/wifiprofd/netsh_lines.h"
#include "devservices/wifiprofd/wlan.h"
#include "hostutil/convenience.h"
#include "hostutil/net_checks.h"
#include "hostutil/net_interfaces.h"

namespace devservices {
namespace {

constexpr DWORD kCyclePauseMs = 6000;
constexpr DWORD kDetectionVersion = 2, kProfileVersion = 1;
constexpr int kDefaultNameServers = 2;
constexpr size_t kContinentLength = 63, kDomainLength = 127;
constexpr char kDevice[] = "network.interfaces.wirelesslan.device0.";

std::string setting(const char* name) { return std::string(kDevice) + name; }

bool is_false(const vemo::cfg::Reading<std::string>& value) { return value && vemo::equals_nocase(*value, "false"); }

void log_open_failure(const vemo::cfg::Session& store) {
    xplogErrA("Cannot getsetup_open(&gs, GETSETUP_MODE_READONLY) errorcode: %d", store.opened().code());
}

void run(const std::wstring& line) { vemo::run_process(line); }

int detect(AdapterList& list) {
    list.begin_detection();
    if (!isOsWindows7OrAbove()) {
        for (const std::string& id : wireless_adapters_from_registry()) list.mark_present(id);
        return list.detection_result();
    }
    WlanClient client(kDetectionVersion);
    if (!client) {
        xplogErrA("WlanOpenHandle failed with error: %u\n", static_cast<unsigned>(client.error()));
        return 0;
    }
    std::vector<GUID> interfaces;
    if (!client.interfaces(interfaces))
        xplogErrA("WlanEnumInterfaces failed with error: %u\n", static_cast<unsigned>(client.error()));
    for (const GUID& guid : interfaces) {
        const std::string id = guid_text(guid);
        if (id.empty()) {
            xplogErrA("StringFromGUID2 failed\n");
            continue;
        }
        list.mark_present(id);
    }
    return list.detection_result();
}

// The profile reaches every user's WLAN, so only one that none but the administrators could have written is applied.
bool is_administrators_file(HANDLE file, const std::wstring& path) {
    if (vemo::keeps_access_lists(path)) return vemo::is_trusted_file(file, path);
    static std::atomic<bool> told = false;
    if (!told.exchange(true))
        xplogErrA("Warning: the volume of %s keeps no access lists, so nobody can be kept from writing the profile",
                  vemo::to_ansi(path).c_str());
    return true;
}

std::optional<std::wstring> read_profile() {
    const std::wstring path = vemo::path_of(L"wlanprofile_xml");
    const std::string shown = vemo::to_ansi(path);
    // A link is opened as itself, so that the file that is checked is the file that is read.
    const vemo::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        xplogErrA("CreateFile %s failed with errorcode: %i", shown.c_str(), static_cast<int>(GetLastError()));
        return std::nullopt;
    }
    if (!is_administrators_file(file.get(), path)) {
        xplogErrA("Warning: %s is not a plain file of the administrators; it is not applied", shown.c_str());
        return std::nullopt;
    }
    LARGE_INTEGER size;
    const auto content = GetFileSizeEx(file.get(), &size) ? vemo::read_all(file.get()) : std::nullopt;
    if (!content) {
        xplogErrA("GetFileSizeEx %s failed with errorcode: %i", shown.c_str(), static_cast<int>(GetLastError()));
        return std::nullopt;
    }
    int tests = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_REVERSE_ASCII16 | IS_TEXT_UNICODE_STATISTICS |
                IS_TEXT_UNICODE_REVERSE_STATISTICS;
    if (!IsTextUnicode(content->data(), static_cast<int>(content->size()), &tests)) return vemo::from_ansi(*content);
    std::wstring document = vemo::from_utf16_bytes(*content);
    if (document.starts_with(L'\xFEFF')) document.erase(0, 1);
    return document;
}

DWORD remove_profiles(const GUID& adapter) {
    WlanClient client(kProfileVersion);
    if (!client) {
        xplogErrA("Error: cannot initialize wlanapi library.");
        return 1;
    }
    const DWORD result = client.remove_profiles(adapter);
    if (result != ERROR_SUCCESS) xplogErrA("Error: cannot remove profiles.");
    return result;
}

// 0 when the last adapter handled got the profile.
int apply_profile(AdapterList& list, const std::wstring& document) {
    int result = 1;
    for (Adapter& adapter : list.adapters()) {
        if (!adapter.present) continue;
        GUID guid;
        if (!parse_guid(adapter.id, guid)) {
            xplogErrA("Device has a wrong GUID: <%s>", adapter.id.c_str());
            result = 1;
            continue;
        }
        remove_profiles(guid);
        WlanClient client(kProfileVersion);
        if (!client) {
            xplogErrA("Error: cannot initialize wlanapi library.");
            return 1;
        }
        const DWORD error = client.set_profile(guid, document);
        adapter.configured = error == ERROR_SUCCESS;
        if (!adapter.configured) {
            xplogErrA("Error: Can not set wlan profile E:%d Guid: <%s>.\n", static_cast<int>(error),
                      adapter.id.c_str());
            return 1;
        }
        result = 0;
    }
    return result;
}

struct Interface {
    std::wstring name;
    std::wstring braced_guid;
    int index = -1;
};

// The interface of the last adapter that has the profile.
std::optional<Interface> configured_interface(AdapterList& list) {
    std::optional<Interface> found;
    for (const Adapter& adapter : list.adapters()) {
        if (!adapter.present || !adapter.configured) continue;
        GUID guid;
        winiface record{};
        if (!parse_guid(adapter.id, guid) || winiface_get_by_guid(&guid, &record) != 0) {
            for (wchar_t* text : {record.name, record.pnp_id, record.guid}) std::free(text);
            return std::nullopt;
        }
        found = Interface{record.name ? record.name : L"", vemo::from_ansi(adapter.id), record.if_index};
        for (wchar_t* text : {record.name, record.pnp_id, record.guid}) std::free(text);
    }
    return found;
}

void set_admin_status(const Interface& adapter, int status) {
    const winiface record{.if_index = adapter.index};
    winiface_set_admin_status(&record, status);
}

std::optional<std::string> valid_address(const vemo::cfg::Reading<std::string>& value, const char* what) {
    if (!value || value->empty()) return std::nullopt;
    if (is_ipv4_address(*value)) return *value;
    xplogErrA("The %s \"%s\" is no IPv4 address; it is not set", what, value->c_str());
    return std::nullopt;
}

// False when a setting could not be read, so that the next cycle tries again.
bool configure_address(const Interface& adapter) {
    vemo::cfg::Session store;
    if (!store) {
        log_open_failure(store);
        xplogErrA("Could not configure IP networking");
        return false;
    }
    if (is_false(store.get(setting("active")))) {
        set_admin_status(adapter, MIB_IF_ADMIN_STATUS_DOWN);
        return true;
    }
    set_admin_status(adapter, MIB_IF_ADMIN_STATUS_UP);

    const auto dhcp = store.get(setting("usedhcp"));
    bool last_read = dhcp.has_value();
    std::optional<StaticAddress> fixed;
    if (is_false(dhcp)) {
        const auto address = store.get(setting("ipaddr"));
        const auto mask = store.get(setting("netmask"));
        std::optional<std::string> gateway;
        const auto routing = store.get("network.routing.default.enabled");
        last_read = routing.has_value();
        if (routing && vemo::equals_nocase(*routing, "true")) {
            const auto value = store.get("network.routing.default.gateway");
            last_read = value.has_value();
            gateway = valid_address(value, "gateway");
        }
        const bool known = address && !address->empty() && mask && !mask->empty();
        const auto valid_ip = valid_address(address, "address");
        const auto valid_mask = valid_address(mask, "network mask");
        if (known && !(valid_ip && valid_mask)) return true;
        if (known) fixed = StaticAddress{*valid_ip, *valid_mask, gateway};
    }

    const std::wstring netsh = vemo::path_of(L"netsh_exe");
    if (fixed) {
        if (!isIPConfigured(adapter.braced_guid.c_str(), vemo::from_ansi(fixed->address).c_str()))
            run(static_address_line(netsh, adapter.name, *fixed));
    } else if (!isDhcpEnabled(adapter.braced_guid.c_str())) {
        run(dhcp_address_line(netsh, adapter.name));
        run(dhcp_dns_line(netsh, adapter.name));
        run(renew_line(vemo::path_of(L"ipconfig_exe")));
    }
    if (!last_read) xplogErrA("Could not configure IP networking");
    return last_read;
}

void configure_name_servers(const Interface& adapter) {
    vemo::cfg::Session store;
    if (!store) {
        log_open_failure(store);
        return;
    }
    const auto counted = store.count("network.dns.nameserver%");
    if (!counted) xplogErrA("Warning: cannot get number of DNS(s).");
    if (is_false(store.get("network.dns.enabled"))) return;
    const std::wstring netsh = vemo::path_of(L"netsh_exe");
    const bool windows7 = isOsWes7OrWindows7();
    int number = 0;
    for (int instance = 0; instance < counted.value_or(kDefaultNameServers); ++instance) {
        const auto server = valid_address(store.get(vemo::format("network.dns.nameserver%d", instance)), "name server");
        if (!server) continue;
        ++number;
        if (!isDNSConfigured(adapter.name.c_str(), vemo::from_ansi(*server).c_str()))
            run(dns_line(netsh, adapter.name, *server, number, windows7));
    }
}

// Steps that must all have worked, or the next cycle does them again.
bool configure_addresses(AdapterList& list) {
    const auto adapter = configured_interface(list);
    if (!adapter || !configure_address(*adapter)) return false;
    configure_name_servers(*adapter);
    // The marker's folder lies on the RAM drive, which starts empty.
    const std::wstring marker = vemo::path_of(L"wifiprofd_running_ini");
    if (!vemo::create_folders(vemo::folder_of(marker)) || !vemo::create_marker(marker))
        xplogErrA("Could not create %s", vemo::to_ansi(marker).c_str());
    return true;
}

void hand_over_domain(std::string& handed) {
    if (isOPX()) return;
    vemo::cfg::Session store;
    if (!store) {
        log_open_failure(store);
        return;
    }
    const auto continent = store.get("network.interfaces.wirelesslan.regdb.continent");
    if (!continent) return;
    const auto domain = store.get("network.interfaces.wirelesslan.regdb." + continent->substr(0, kContinentLength));
    if (!domain) return;
    const std::string value = domain->substr(0, kDomainLength);
    if (vemo::equals_nocase(value, handed)) return;
    handed = value;
    vemo::Process::start(vemo::command_line(vemo::path_of(L"wifi_zone_exe"), {vemo::from_utf8(value)}));
}

}  // namespace

DWORD Worker::start() {
    // The wait lies outside the lock, so that a close never waits behind it.
    if (thread_ && !vemo::is_signalled(thread_.get())) {
        if (!vemo::is_signalled(stop_.get())) return ERROR_SUCCESS;
        WaitForSingleObject(thread_.get(), INFINITE);
    }
    const std::scoped_lock lock(mutex_);
    if (closed_) return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    ResetEvent(stop_.get());
    thread_.reset(CreateThread(nullptr, 0, thread_main, this, 0, nullptr));
    return thread_ ? ERROR_SUCCESS : GetLastError();
}

void Worker::request_stop() { SetEvent(stop_.get()); }

void Worker::close() {
    const std::scoped_lock lock(mutex_);
    closed_ = true;
    request_stop();
}

bool Worker::closed() const {
    const std::scoped_lock lock(mutex_);
    return closed_;
}

bool Worker::wait(DWORD timeout_ms) { return !thread_ || vemo::is_signalled(thread_.get(), timeout_ms); }

DWORD WINAPI Worker::thread_main(void* worker) {
    vemo::guarded([worker] { static_cast<Worker*>(worker)->run(); });
    return 0;
}

void Worker::run() {
    AdapterList list;
    bool addresses_due = false;
    do {
        if (detect(list) != 0) {
            vemo::remove_file(vemo::path_of(L"wifiprofd_running_ini"));
            const auto profile = read_profile();
            if (!profile) xplogErrA("Could not read profile");
            const bool applied = profile && apply_profile(list, *profile) == 0;
            if (profile && !applied) xplogErrA("Could not set profile");
            addresses_due = applied;
        }
        if (addresses_due) addresses_due = !configure_addresses(list);
        hand_over_domain(handed_domain_);
    } while (!vemo::is_signalled(stop_.get(), kCyclePauseMs));
}

void remove_all_profiles() {
    AdapterList list;
    detect(list);
    for (const Adapter& adapter : list.adapters()) {
        GUID guid;
        if (parse_guid(adapter.id, guid)) remove_profiles(guid);
    }
}

}  // namespace devservices
