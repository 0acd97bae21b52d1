#include <windows.h>

#include "browser/webprep/log.h"
#include "browser/webprep/session_files.h"
#include "hostutil/files.h"
#include "hostutil/registry.h"

namespace webprep {

namespace {
constexpr wchar_t kBrowserKey[] = L"SOFTWARE\\Microsoft\\Internet Explorer";
}  // namespace

bool check_prerequisites() {
    wchar_t version[512] = {};
    DWORD size = sizeof version;
    DWORD type = REG_SZ;
    if (const int code = winreg_get_value(HKEY_LOCAL_MACHINE, kBrowserKey, L"svcVersion", &type, version, &size)) {
        kLog.error(L"Can not get %s svcVersion err: 0x%08x", kBrowserKey, code);
        return false;
    }
    const bool is_eleven = std::wstring_view(version).starts_with(L"11");
    if (!is_eleven) kLog.error(L"Version does not match: 11 svcVersion: %s!", version);

    const auto browser = expanded(kBrowserProgram);
    if (!browser) {
        kLog.error(L"Could not expand environment string: %s!", kBrowserProgram);
        return false;
    }
    if (!xpFileExists(browser->c_str())) {
        kLog.error(L"%s does not exists!", *browser);
        return false;
    }
    return is_eleven;
}

}  // namespace webprep
