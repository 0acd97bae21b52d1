#include "devservices/drvprobe/verdict.h"

#include "base/encoding.h"
#include "base/text.h"

namespace devservices {
namespace {

constexpr std::size_t kVerdictBytes = 511;

}  // namespace

Verdict judge(const std::wstring& driver, const LoadedModules& modules, NameCompare compare) {
    Verdict verdict;
    if (!modules.listed || modules.reported_slots >= kModuleSlots) {
        verdict.console = vemo::format(L"EnumDeviceDrivers failed; array size needed is %d\n",
                                       static_cast<int>(modules.reported_slots));
        verdict.error_line = verdict.console;
        return verdict;
    }
    bool found = false;
    for (std::size_t index = 0; index < modules.base_names.size(); ++index) {
        const auto& name = modules.base_names[index];
        if (!name) continue;
        verdict.console += vemo::format(L"%d: %s\n", static_cast<int>(index + 1), name->c_str());
        if (compare(driver.c_str(), name->c_str()) == 0) found = true;
    }
    const wchar_t* const pattern =
        found ? L"Driver %s found. Driver is loaded!" : L"Driver %s not found! Driver is not loaded!";
    const std::wstring text = vemo::format(pattern, driver.c_str());
    verdict.console += text;
    verdict.debug_line = text;
    verdict.file_text = vemo::to_ansi(text).substr(0, kVerdictBytes);
    verdict.exit_code = found ? 1 : 0;
    return verdict;
}

}  // namespace devservices
