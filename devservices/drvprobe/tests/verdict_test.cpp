#include "devservices/drvprobe/verdict.h"

#include <gmock/gmock.h>

#include <cwctype>

namespace devservices {
namespace {

// As the helper library compares: equal when every character matches after upper-casing.
int upper_case_compare(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::towupper(*a) != std::towupper(*b)) return 1;
    }
    return *a || *b;
}

LoadedModules modules(std::vector<std::optional<std::wstring>> names) {
    const std::size_t slots = names.size();
    return {true, slots, std::move(names)};
}

TEST(Verdict, ComparesWholeNamesInAnyCaseAndListsEveryReadableModule) {
    const LoadedModules loaded = modules({L"ntoskrnl.exe", std::nullopt, L"fbwf.sys", L"regflt.sys"});
    const Verdict found = judge(L"FBWF.SYS", loaded, upper_case_compare);
    EXPECT_EQ(found.exit_code, 1);
    EXPECT_EQ(found.console, L"1: ntoskrnl.exe\n3: fbwf.sys\n4: regflt.sys\nDriver FBWF.SYS found. Driver is loaded!");
    EXPECT_EQ(found.file_text, "Driver FBWF.SYS found. Driver is loaded!");
    EXPECT_EQ(found.debug_line, L"Driver FBWF.SYS found. Driver is loaded!");

    for (const wchar_t* name : {L"fbwf", L"fbwf.sys ", L"bwf.sys"}) {
        const Verdict missing = judge(name, loaded, upper_case_compare);
        EXPECT_EQ(missing.exit_code, 0);
        EXPECT_EQ(missing.file_text,
                  "Driver " + std::string(name, name + std::wcslen(name)) + " not found! Driver is not loaded!");
        EXPECT_TRUE(missing.console.ends_with(L"\n4: regflt.sys\nDriver " + std::wstring(name) +
                                              L" not found! Driver is not loaded!"));
    }
    EXPECT_EQ(judge(L"fbwf.sys", modules({}), upper_case_compare).console,
              L"Driver fbwf.sys not found! Driver is not loaded!");
}

TEST(Verdict, AListThatCannotBeReadOrIsCutOffIsNoVerdict) {
    for (const LoadedModules& failed : {LoadedModules{false, 0, {}}, LoadedModules{true, kModuleSlots, {}}}) {
        const Verdict verdict = judge(L"fbwf.sys", failed, upper_case_compare);
        EXPECT_EQ(verdict.exit_code, 0);
        EXPECT_EQ(verdict.file_text, std::nullopt);
        EXPECT_EQ(verdict.error_line, verdict.console);
        EXPECT_TRUE(verdict.console.starts_with(L"EnumDeviceDrivers failed; array size needed is "));
    }
    // The verdict in the file is cut to its 511 bytes.
    const std::wstring long_name(600, L'x');
    EXPECT_EQ(judge(long_name, modules({}), upper_case_compare).file_text->size(), 511u);
}

}  // namespace
}  // namespace devservices
