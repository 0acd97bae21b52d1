#include "update/service/write_filter.h"

#include <windows.h>

#include "base/handles.h"
#include "base/system_library.h"
#include "hostutil/fbwf.h"
#include "hostutil/logging.h"
#include "hostutil/os.h"

namespace vemo::update {

int fbwf_volume_test() {
    if (isOPX() && !isOsWithFBWF()) return 0;
    // Loaded for each question: the library comes with the filter, which an update may bring or take.
    const UniqueModule library(load_system_library(L"fbwflib.dll"));
    if (!library) {
        xplogErrA("Could not LoadLibrary %s", "fbwflib.dll");
        return -1;
    }
    const auto is_protected =
        find_export<ULONG(WINAPI*)(const wchar_t*, ULONG*, ULONG*)>(library.get(), "FbwfIsVolumeProtected");
    if (!is_protected) {
        xplogErrA("Could not GetProcAddress");
        return -1;
    }
    ULONG now = 0;
    ULONG next = 0;
    const ULONG error = is_protected(L"C:", &now, &next);
    if (error == ERROR_INVALID_PARAMETER) return -1;
    return error == NO_ERROR && next != 0;
}

int fbwf_next_state() { return isOPX() && !isOsWithFBWF() ? 0 : fbwf_is_enabled(); }

}  // namespace vemo::update
