#include "tray/info/product_id.h"

#include <gtest/gtest.h>

namespace tray {
namespace {

using enum Model;
using enum System;

TEST(ProductId, FollowsModelSystemAndHardware) {
    const struct {
        System system;
        std::set<Model> models;
        HardwareFacts facts;
        const wchar_t* productName;
        const wchar_t* id;
    } cases[] = {
        {wes7, {quellan}, {.touchscreen = L"TRUE"}, L"VEMO Pallido ES", L"QPL9-W7 Touch 31"},
        {windows7, {sorvik}, {.eGalax = L"true"}, L"vemo pallido w7+", L"QPL9-W7+ Touch 41"},
        {windows7, {sorvik}, {}, L"Another", L"QPL9- 40"},
        {windows10, {mirovet}, {}, L"VEMO Pallido ES", L"QPL10-W10 10"},
        {windows10, {zentrav}, {.touchscreen = L"TRUE"}, L"", L"QPL3-W10 41"},
        {windows10, {ulvaro}, {.cpuVersion = L"Celeron J1900"}, L"", L"QPL6-W10 51"},
        {windows10, {ulvaro}, {.cpuVersion = L"Celeron j1900"}, L"", L"QPL5-W10 50"},
        {windows10, {pellisk}, {.cpuSpeed = L"1000 mhz"}, L"", L"QPL3-W10 21"},
        {windows10, {ormadin}, {.cpuSpeed = L"1000 MHz"}, L"", L"QPL3-W10 31"},
        {windows10, {arvelo}, {.cpuSpeed = L"500 MHz"}, L"", L"QPL2-W10 21"},
        {windows10, {brisane}, {.cpuSpeed = L"500 MHz"}, L"", L"QPL2-W10 30"},
        {windows10, {}, {}, L"", L"QPLW10 20"},
        {other,
         {},
         {.cpuVersion = L"Mobile AMD Sempron(tm) Processor 2100+", .chipset = L"RS690M-SB600"},
         L"VEMO Pallido ES",
         L"QPL9- 20"},
        {older, {ulvaro}, {.cpuVersion = L"J1900", .matrox = L"FALSE"}, L"", L"QPL5-51 ES"},
        {older, {tolmera}, {.matrox = L"Unknown Matrox"}, L"", L"QPL7-20 ES"},
    };
    for (const auto& row : cases) {
        const DeviceIdentity device{
            .system = row.system, .productName = row.productName, .models = row.models, .facts = row.facts};
        EXPECT_EQ(productIdOf(device).value(), row.id);
    }
    EXPECT_EQ(productIdOf({.system = windows10, .models = {zentrav}, .hasAsm1042a = true}), L"QPL3-W10 42");
}

TEST(ProductId, OfTheAgentProductNamesOnlyTheSystem) {
    EXPECT_EQ(productIdOf({.system = windows10, .is64Bit = true, .isAgentProduct = true}), L"OPX-W10 64bit");
    EXPECT_EQ(productIdOf({.system = wes7, .isAgentProduct = true, .models = {quellan}}), L"OPX-WES7 32bit");
    EXPECT_EQ(productIdOf({.system = windows7, .isAgentProduct = true}), L"OPX-W7 32bit");
    EXPECT_EQ(productIdOf({.system = older, .isAgentProduct = true}), std::nullopt);
}

}  // namespace
}  // namespace tray
