#include "hostutil/fbwf.h"

#include <optional>

#include "base/handles.h"
#include "base/system_library.h"
#include "hostutil/internal.h"
#include "hostutil/os.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr wchar_t kLibrary[] = L"fbwflib.dll";
constexpr int kFailed = -1;

bool device_has_no_filter() { return isOPX() && !isOsWithFBWF(); }

// The function's error code; nothing when it cannot be called.
template <class... Arguments> std::optional<ULONG> call_filter(const char* name, Arguments... arguments) {
    const UniqueModule library(load_system_library(kLibrary));
    if (!library) {
        log_error(L"Could not LoadLibrary %s", kLibrary);
        return std::nullopt;
    }
    const auto function = find_export<ULONG(WINAPI*)(Arguments...)>(library.get(), name);
    if (!function) {
        log_error(L"Could not GetProcAddress");
        return std::nullopt;
    }
    return function(arguments...);
}

int switch_filter(const char* name) {
    return !device_has_no_filter() && call_filter(name) == ULONG{NO_ERROR} ? 0 : kFailed;
}

}  // namespace

int fbwf_volume_open(const wchar_t* volume) {
    if (device_has_no_filter()) return 0;
    if (!volume) return kFailed;
    ULONG now = 0;
    ULONG next = 0;
    const auto error = call_filter("FbwfIsVolumeProtected", volume, &now, &next);
    if (!error || *error == ERROR_INVALID_PARAMETER) return kFailed;
    return *error == NO_ERROR && now != 0;
}

int fbwf_is_enabled() {
    if (device_has_no_filter()) return 0;
    ULONG now = 0;
    ULONG next = 0;
    const auto error = call_filter("FbwfIsFilterEnabled", &now, &next);
    if (!error) return kFailed;
    return *error == NO_ERROR && next != 0;
}

int fbwf_volume_enable() { return switch_filter("FbwfEnableFilter"); }

int fbwf_volume_disable() { return switch_filter("FbwfDisableFilter"); }
