#include "tray/info/device_facts.h"

#include <algorithm>
#include <cwchar>

#include "base/encoding.h"
#include "base/files.h"
#include "base/registry.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "hostutil/files.h"
#include "hostutil/hardware.h"
#include "hostutil/system.h"
#include "tray/log.h"
#include "tray/programs.h"

namespace tray {
namespace {

using vemo::tag_value;

struct ModelTest {
    Model model;
    int (*matches)(const wchar_t* infoFile);
};

constexpr ModelTest kModelTests[] = {
    {Model::arvelo, isArvelo},   {Model::brisane, isBrisane},   {Model::quellan, isQuellan},
    {Model::sorvik, isSorvik},   {Model::tolmera, isTolmera},   {Model::vandrel, isVandrel},
    {Model::pellisk, isPellisk}, {Model::ormadin, isOrmadin},   {Model::kaldrin, isKaldrin},
    {Model::mirovet, isMirovet}, {Model::nesvarin, isNesvarin}, {Model::ulvaro, isUlvaro},
    {Model::zentrav, isZentrav}, {Model::yorvane, isYorvane},
};

constexpr size_t kMaxLicenseTexts = 64;

// Older systems keep their reports in the configuration folder.
std::wstring locateReport(const wchar_t* pathKey, const wchar_t* fileName) {
    if (isOsWindows7OrAbove()) return keyvallist_ValueByKey(pathKey);
    const auto folder = vemo::configured_folder(L"CONFIG");
    return folder ? vemo::join_path(*folder, fileName) : L"";
}

System runningSystem() {
    if (isOsWes7()) return System::wes7;
    if (isOsWindows7()) return System::windows7;
    if (isOsWindows10()) return System::windows10;
    return isOsWindows7OrAbove() ? System::other : System::older;
}

std::wstring reportedHotfixes() {
    const std::wstring file = keyvallist_ValueByKey(L"machinefacts_ini");
    if (!xpFileExists(file.c_str())) return {};
    const long count = std::wcstol(tag_value(file, L"HotfixCount").value_or(L"").c_str(), nullptr, 10);
    std::wstring lines;
    for (long i = 0; i < count; ++i) {
        if (const auto hotfix = tag_value(file, vemo::format(L"hotfix%li", i).c_str())) lines += *hotfix + L"\n";
    }
    return lines;
}

std::wstring registeredHotfixes() {
    const vemo::UniqueKey key =
        vemo::open_key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\MICROSOFT\\Windows NT\\CurrentVersion\\Hotfix", KEY_READ);
    std::wstring lines;
    for (const std::wstring& name : vemo::subkey_names(key.get())) {
        lines += vemo::read_text(key.get(), name, L"Comments").value_or(name) + L"\n";
    }
    return lines;
}

}  // namespace

HardwareFacts readHardwareFacts() {
    const std::wstring file = locateReport(L"machinefacts_ini", L"machinefacts.ini");
    HardwareFacts facts{
        .cpuSpeed = tag_value(file, L"CPUSpeed").value_or(L"Unknown CPUSpeed"),
        .cpuVersion = tag_value(file, L"CPUVersion").value_or(L"Unknown CPUVersion"),
        .chipset = tag_value(file, L"ChipSet").value_or(L"Unknown Chipset"),
        .matrox = isOsWindows7OrAbove() ? L"" : tag_value(file, L"Matrox").value_or(L"Unknown Matrox"),
        .touchscreen = tag_value(file, L"Touchscreen").value_or(L"Unknown Touchscreen"),
        .eGalax = tag_value(file, L"eGalaxTouch").value_or(L"Unknown Touchscreen"),
        .model = tag_value(file, L"ProductName").value_or(L"Unknown"),
    };
    // That is how the firmware of this model spells its name.
    if (facts.model == L"Unknow") facts.model = L"Samsung 930XT";
    return facts;
}

DeviceIdentity identifyDevice(const HardwareFacts& facts, const std::wstring& productName) {
    DeviceIdentity device{.system = runningSystem(),
                          .is64Bit = isOsWes7X64() || isOsWindows7X64() || isOsWindows10X64(),
                          .isAgentProduct = isOPX() != 0,
                          .productName = productName,
                          .facts = facts};
    if (device.isAgentProduct) return device;

    const std::wstring file = vemo::path_of(L"machinefacts_ini", L"E:\\data\\machinefacts.ini");
    for (const ModelTest& test : kModelTests) {
        if (test.matches(file.c_str())) device.models.insert(test.model);
    }
    device.hasAsm1042a = device.models.contains(Model::zentrav) &&
                         vemo::equals_nocase(tag_value(file, L"ASM1042A").value_or(L""), L"TRUE");
    return device;
}

Machine readMachine() {
    // xpGetMemorySize counts in 32 bits, which is too few from 4 GB on.
    MEMORYSTATUSEX memory{.dwLength = sizeof memory};
    GlobalMemoryStatusEx(&memory);
    return {.hostname = xpGetHostname(), .memoryBytes = memory.ullTotalPhys, .diskBytes = xpGetDiskSize()};
}

Uptime queryUptime() {
    run(kUptimeTool, {L"/s"});
    const std::wstring file = locateReport(L"uptime_ini", L"uptime.ini");
    Uptime uptime{.lastBoot = tag_value(file, L"lastboot")};
    if (const auto usage = tag_value(file, L"total_usage")) {
        uptime.totalMilliseconds = std::wcstoll(usage->c_str(), nullptr, 10);
    }
    return uptime;
}

std::wstring readHotfixes() { return isOsWindows7OrAbove() ? reportedHotfixes() : registeredHotfixes(); }

std::vector<std::optional<std::wstring>> readLicenseTexts() {
    const std::wstring folder = vemo::path_of(L"path_c_licenses", L"C:\\LICENSES");
    const auto files = vemo::list_folder(folder, L"*.txt").value_or(std::vector<vemo::FolderEntry>());
    if (files.empty()) xplogErr(kLogName, L"Error searching directory");

    std::vector<std::optional<std::wstring>> texts(std::min(files.size(), kMaxLicenseTexts));
    for (size_t i = 0; i < texts.size(); ++i) {
        if (const auto bytes = vemo::read_file(vemo::join_path(folder, files[i].name))) {
            texts[i] = vemo::decode_text(*bytes);
        }
    }
    return texts;
}

}  // namespace tray
