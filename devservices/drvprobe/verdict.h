// Whether a kernel driver is loaded, from the list of loaded modules. Needs no Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devservices {

// The room for load addresses; a list that fills it is taken as cut off.
constexpr std::size_t kModuleSlots = 1024;

struct LoadedModules {
    bool listed = false;
    std::size_t reported_slots = 0;                       // what the system says it has
    std::vector<std::optional<std::wstring>> base_names;  // one per slot in use; nothing where it is unreadable
};

struct Verdict {
    int exit_code = 0;                     // 1 when the driver is loaded
    std::wstring console;                  // the module lines, then the verdict without a line end
    std::optional<std::string> file_text;  // for the result file, in the ANSI code page
    std::wstring debug_line;
    std::wstring error_line;
};

// `compare` is 0 when two names are equal, as the helper library compares them.
using NameCompare = int (*)(const wchar_t*, const wchar_t*);
Verdict judge(const std::wstring& driver, const LoadedModules& modules, NameCompare compare);

}  // namespace devservices
