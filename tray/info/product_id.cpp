#include "tray/info/product_id.h"

#include <algorithm>
#include <initializer_list>

#include "base/text.h"

namespace tray {
namespace {

using vemo::equals_nocase;
using enum Model;

bool isAnyOf(const DeviceIdentity& device, std::initializer_list<Model> models) {
    return std::ranges::any_of(models, [&](Model model) { return device.models.contains(model); });
}

bool hasTouch(const HardwareFacts& facts) {
    return equals_nocase(facts.touchscreen, L"TRUE") || equals_nocase(facts.eGalax, L"TRUE");
}

bool isUlvaroJ1900(const DeviceIdentity& device) {
    return device.models.contains(ulvaro) && vemo::contains(device.facts.cpuVersion, L"J1900");
}

bool isSempronBoard(const HardwareFacts& facts) {
    return equals_nocase(facts.cpuVersion, L"Mobile AMD Sempron(tm) Processor 2100+") &&
           equals_nocase(facts.chipset, L"RS690M-SB600");
}

const wchar_t* familyCode(const DeviceIdentity& device) {
    if (isAnyOf(device, {tolmera, vandrel, nesvarin, ulvaro})) {
        if (device.system == System::older) return equals_nocase(device.facts.matrox, L"FALSE") ? L"5-" : L"7-";
        return isUlvaroJ1900(device) ? L"6-" : L"5-";
    }
    if (isAnyOf(device, {pellisk, ormadin, kaldrin, zentrav, yorvane})) return L"3-";
    if (isAnyOf(device, {arvelo, brisane})) return L"2-";
    if (isSempronBoard(device.facts) || isAnyOf(device, {quellan, sorvik})) return L"9-";
    if (isAnyOf(device, {mirovet})) return L"10-";
    return L"";
}

const wchar_t* systemCode(const DeviceIdentity& device) {
    if (device.system == System::windows10) return L"W10";
    if (device.system != System::wes7 && device.system != System::windows7) return L"";
    if (equals_nocase(device.productName, L"VEMO Pallido W7+")) return L"W7+";
    if (equals_nocase(device.productName, L"VEMO Pallido ES")) return L"W7";
    return L"";
}

wchar_t modelCode(const DeviceIdentity& device) {
    if (isAnyOf(device, {quellan, ormadin, brisane, vandrel})) return L'3';
    if (isAnyOf(device, {nesvarin, kaldrin, zentrav, sorvik})) return L'4';
    if (isAnyOf(device, {ulvaro, yorvane})) return L'5';
    if (isAnyOf(device, {mirovet})) return L'1';
    return L'2';
}

wchar_t cpuSpeedCode(const DeviceIdentity& device) {
    const auto runsAt = [&](Model model, const wchar_t* speed) {
        return device.models.contains(model) && equals_nocase(device.facts.cpuSpeed, speed);
    };
    if (runsAt(pellisk, L"1000 MHz")) return L'1';
    if (isAnyOf(device, {quellan, sorvik})) return hasTouch(device.facts) ? L'1' : L'0';
    if (runsAt(arvelo, L"500 MHz") || runsAt(ormadin, L"1000 MHz")) return L'1';
    if (isAnyOf(device, {zentrav})) return device.hasAsm1042a ? L'2' : L'1';
    return isUlvaroJ1900(device) ? L'1' : L'0';
}

std::optional<std::wstring> agentProductId(const DeviceIdentity& device) {
    const std::wstring width = device.is64Bit ? L" 64bit" : L" 32bit";
    switch (device.system) {
        case System::wes7:
            return L"OPX-WES7" + width;
        case System::windows7:
            return L"OPX-W7" + width;
        case System::windows10:
            return L"OPX-W10" + width;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::wstring> productIdOf(const DeviceIdentity& device) {
    if (device.isAgentProduct) return agentProductId(device);

    const std::wstring family = std::wstring(L"QPL") + familyCode(device);
    const std::wstring digits{modelCode(device), cpuSpeedCode(device)};
    if (device.system == System::older) return family + digits + L" ES";

    const bool touch = isAnyOf(device, {quellan, mirovet, sorvik}) && hasTouch(device.facts);
    return family + systemCode(device) + (touch ? L" Touch " : L" ") + digits;
}

}  // namespace tray
