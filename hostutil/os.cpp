#include "hostutil/os.h"

#include <shlobj.h>

#include "base/boundary.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/late_imports.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr wchar_t kVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

bool has_version(const wchar_t* version) {
    return read_text(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentVersion") == version;
}

// False either way when the edition cannot be read.
bool has_edition(bool embedded) {
    const auto edition = read_text(HKEY_LOCAL_MACHINE, kVersionKey, L"EditionID");
    return edition && (*edition == L"Embedded") == embedded;
}

bool is_kind(int kind) {
    switch (kind) {
        case OS_EMBEDDED_7:
            return has_version(L"6.1") && has_edition(true);
        case OS_WINDOWS_7:
            return has_version(L"6.1") && has_edition(false);
        case OS_WINDOWS_8:
            return has_version(L"6.2") && (!kBuild.is_static || has_edition(true));
        case OS_WINDOWS_10:
            return read_dword(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentMajorVersionNumber") == 10u &&
                   read_dword(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentMinorVersionNumber") == 0u;
        default:
            return false;
    }
}

}  // namespace

BOOL(WINAPI* fnIsWow64Process)(HANDLE, BOOL*) = nullptr;

// Callers choose a path with this test between a failure and its report, so it keeps the last error.
int isOSType(int kind) {
    const KeepLastError keep;
    return guarded(false, [&] { return is_kind(kind); });
}

int isOsWes7() { return isOSType(OS_EMBEDDED_7); }
int isOsWindows7() { return isOSType(OS_WINDOWS_7); }
int isOsWindows10() { return isOSType(OS_WINDOWS_10); }
int isOsWes7OrWindows7() { return isOsWes7() || isOsWindows7(); }
int isOsWindows7OrAbove() { return isOsWes7OrWindows7() || isOSType(OS_WINDOWS_8) || isOsWindows10(); }

int IsWow64() {
    const auto query = find_export<decltype(fnIsWow64Process)>(GetModuleHandleW(L"kernel32"), "IsWow64Process");
    fnIsWow64Process = query;
    BOOL is_wow64 = FALSE;
    return query && query(GetCurrentProcess(), &is_wow64) && is_wow64;
}

int isOsWes7X64() { return isOsWes7() && IsWow64(); }
int isOsWindows7X64() { return isOsWindows7() && IsWow64(); }
int isOsWindows10X64() { return isOsWindows10() && IsWow64(); }

int isOPX() {
    return guarded(false, [] { return read_text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VEMO\\AGENT", L"Product") == L"OPX"; });
}

int isOsWithFBWF() {
    // The drivers lie in the system's own System32, whatever the width of this program.
    const auto exists = [](const wchar_t* key) {
        const wchar_t* const path = keyvallist_ValueByKey(key);
        return path && xpFileExists(native_system_path(path).c_str());
    };
    return exists(L"fbwf_sys") && exists(L"regflt_sys");
}

void refreshTray() {
    constexpr UINT kTimeoutMs = 2000;
    if (const HWND tray = late::FindWindowW(L"Shell_TrayWnd", nullptr))
        late::SendMessageTimeoutW(tray, WM_WININICHANGE, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, nullptr);
}

void refreshDesktop() { late::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }
