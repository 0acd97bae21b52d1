#include "agent/facts/model.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "agent/facts/tags.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/process.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "hostutil/hardware.h"
#include "hostutil/net_interfaces.h"

namespace vemo {
namespace {

struct ModelNames {
    Model model;
    std::array<std::string_view, 2> names;  // an empty one matches nothing
};

constexpr ModelNames kModelNames[] = {
    {Model::Arvelo, {"Arvelo", "VEMO-Arvelo"}},
    {Model::Brisane, {"VEMO-Brisane"}},
    {Model::Quellan, {"Quellan", "VEMO-Quellan"}},
    {Model::Sorvik, {"Sorvik"}},
    {Model::Tolmera, {"Tolmera"}},
    {Model::Vandrel, {"Vandrel"}},
    {Model::Pellisk, {"Pellisk"}},
    {Model::Ormadin, {"Ormadin"}},
    {Model::Kaldrin, {"Kaldrin"}},
    {Model::Mirovet, {"Mirovet"}},
    {Model::Nesvarin, {"Nesvarin"}},
    {Model::Ulvaro, {"Ulvaro"}},
    {Model::Zentrav, {"Zentrav"}},
    {Model::Yorvane, {"Yorvane"}},
};

bool is_named(const ModelNames& entry, std::string_view product) {
    return std::ranges::any_of(entry.names, [&](std::string_view name) { return !name.empty() && name == product; });
}

constexpr char kFamily[] = "QPL";
constexpr char kNetworkKey[] = "SOFTWARE\\VEMO\\AGENT\\NETWORK";

// The facts that the product id depends on, read once.
struct Device {
    std::wstring facts;  // the file that the model tests read
    std::optional<Model> model;
    std::string cpu_version, cpu_speed;

    bool is(std::initializer_list<Model> models) const {
        for (const Model candidate : models) {
            if (model == candidate) return true;
        }
        return false;
    }
};

Device read_device() {
    Device device;
    device.facts = path_of(L"machinefacts_ini", L"E:\\data\\machinefacts.ini");
    const std::optional<std::string> product = read_tag_from_file("ProductName", device.facts);
    for (const ModelNames& entry : kModelNames) {
        if (product && is_named(entry, *product)) device.model = entry.model;
    }
    device.cpu_version = read_machinefacts_tag("CPUVersion").value_or("");
    device.cpu_speed = read_machinefacts_tag("CPUSpeed").value_or("");
    return device;
}

bool tag_is_true(const char* name, bool ignore_case = false) {
    const std::optional<std::string> value = read_machinefacts_tag(name);
    if (!value) return false;
    return ignore_case ? equals_nocase(*value, "TRUE") : *value == "TRUE";
}

bool has_marvell_adapter() {
    winifaceA adapter{};
    const bool found = winiface_get_by_pnpidA("PCI\\VEN_11AB&DEV_4363", &adapter) == 0;
    std::free(adapter.name);
    std::free(adapter.pnp_id);
    std::free(adapter.guid);
    return found;
}

std::string family_prefix(const Device& device) {
    using enum Model;
    const auto prefix = [](const std::string& generation) { return kFamily + generation + "-"; };
    if (device.is({Pellisk, Ormadin, Kaldrin, Zentrav, Yorvane})) return prefix("3");
    if (device.is({Arvelo, Brisane})) return prefix("2");
    if (device.is({Tolmera})) return prefix(read_machinefacts_tag("Matrox") == "TRUE" ? "7" : "5");
    if (device.is({Vandrel, Nesvarin}) || (device.is({Ulvaro}) && contains(device.cpu_version, "J1800"))) {
        return prefix("5");
    }
    if (device.is({Ulvaro}) && contains(device.cpu_version, "J1900")) return prefix("6");
    if (has_marvell_adapter() || device.is({Quellan, Sorvik})) return prefix("9");
    if (device.is({Mirovet})) return prefix("10");
    return prefix("x");
}

char model_class(const Device& device) {
    using enum Model;
    if (device.is({Quellan, Ormadin, Brisane, Vandrel})) return '3';
    if (device.is({Sorvik, Nesvarin, Kaldrin, Zentrav})) return '4';
    if (device.is({Ulvaro, Yorvane})) return '5';
    if (device.is({Mirovet})) return '1';
    return '2';
}

char speed_class(const Device& device, bool touch) {
    using enum Model;
    if ((device.is({Pellisk}) && contains(device.cpu_speed, "1000")) ||
        (device.is({Arvelo}) && contains(device.cpu_speed, "500"))) {
        return '1';
    }
    if (device.is({Quellan, Sorvik})) return touch ? '1' : '0';
    if (device.is({Ormadin}) && contains(device.cpu_speed, "1000")) return '1';
    if (device.is({Zentrav})) return tag_is_true("ASM1042A", true) ? '2' : '1';
    if (device.is({Ulvaro})) return contains(device.cpu_version, "J1800") ? '0' : '1';
    return '0';
}

std::string agent_product_id() {
    if (isOsWes7()) return isOsWes7X64() ? "OPX-WES7 64bit" : "OPX-WES7 32bit";
    if (isOsWindows7()) return isOsWindows7X64() ? "OPX-W7 64bit" : "OPX-W7 32bit";
    if (isOsWindows10()) return isOsWindows10X64() ? "OPX-W10 64bit" : "OPX-W10 32bit";
    return "UNKNOWN";
}

std::optional<std::string> registry_text(const char* name) {
    std::optional<std::wstring> text = read_text(HKEY_LOCAL_MACHINE, from_ansi(kNetworkKey), from_ansi(name));
    if (!text) return std::nullopt;
    return to_ansi(*text);
}

}  // namespace

bool is_model(Model model, const std::wstring& path) {
    const std::optional<std::string> product = read_tag_from_file("ProductName", path);
    if (!product) return false;
    return std::ranges::any_of(
        kModelNames, [&](const ModelNames& entry) { return entry.model == model && is_named(entry, *product); });
}

std::optional<std::string> get_os_flavour() {
    if (isOsWes7OrWindows7()) {
        char signature[8] = {};
        if (!getVemoSignature(signature)) return std::nullopt;
        return std::memcmp(signature, "VEMO005", sizeof signature) == 0 ? "W7+" : "W7";
    }
    return isOsWindows10() ? "W10" : "ES";
}

bool has_touchscreen() { return tag_is_true("Touchscreen") || tag_is_true("eGalaxTouch"); }

std::string compose_product_id() {
    if (isOPX()) return agent_product_id();
    const Device device = read_device();
    std::string id = family_prefix(device);
    if (!isOsWindows7OrAbove()) return id;
    const std::optional<std::string> flavour = get_os_flavour();
    if (!flavour) return id;
    using enum Model;
    const bool touch = device.is({Quellan, Mirovet, Sorvik}) && has_touchscreen();
    id += *flavour;
    if (touch) id += " Touch";
    id += ' ';
    id += model_class(device);
    id += speed_class(device, touch);
    return id;
}

bool read_disk_signature(char (&signature)[8], int drive) {
    constexpr DWORD kSectorSize = 512, kOffset = 383;
    signature[0] = 0;
    const std::string name = drive == 1 ? "\\\\.\\PhysicalDrive1" : "\\\\.\\PhysicalDrive0";
    const UniqueHandle disk(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    if (!disk) return false;
    alignas(kSectorSize) char sector[kSectorSize];
    DWORD read = 0;
    if (!ReadFile(disk.get(), sector, kSectorSize, &read, nullptr) || read != kSectorSize) return false;
    std::copy_n(sector + kOffset, 7, signature);
    signature[7] = 0;
    return std::string_view(signature).starts_with("VEMO");
}

namespace {

// A picker that hangs would otherwise hold every scan's reply for good.
constexpr DWORD kPickerSeconds = 20;

void run_picker() {
    const std::optional<Process> picker = Process::start(command_line(path_of(L"mgmtnicpick_exe"), {L"--updatemac"}));
    if (!picker || picker->wait(kPickerSeconds * 1000)) return;
    picker->terminate();
    xplogErrA("MgmtNicPick did not end within %lu s and was ended", kPickerSeconds);
}

}  // namespace

std::string get_management_mac() {
    if (const std::optional<std::string> chosen = registry_text("localdevice"); chosen && !chosen->empty()) {
        return replace_all(*chosen, ":", "");
    }
    // Scans are answered side by side, and each asks for the address: one picker at a time is enough, and a scan
    // that waited for another scan's picker takes what that one found.
    static std::mutex picking;
    static std::atomic<unsigned> picks = 0;
    const unsigned seen = picks;
    {
        const std::lock_guard one_at_a_time(picking);
        if (picks == seen) {
            run_picker();
            ++picks;
        }
    }
    if (const std::optional<std::string> mac = registry_text("krt_agent_mac")) return *mac;
    xplogErrA("Can not get krt_agent_mac from Windows Registry! err: %i", static_cast<int>(GetLastError()));
    return {};
}

}  // namespace vemo
