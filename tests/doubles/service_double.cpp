// A service on the library's service frame. "install" and "uninstall" do that; without arguments it serves,
// logging every control code that wakes it until a stop or a shutdown.
#include <cwchar>

#include "hostutil/logging.h"
#include "hostutil/service_host.h"

namespace {

constexpr wchar_t kName[] = L"VemoServiceDouble";

void serve(icservice_desc* record) {
    xplogErr(kName, L"serving");
    for (;;) {
        if (icservice_sleep(INFINITE) != 0) return;
        xplogErr(kName, L"woken by control %d", record->last_control);
        if (record->last_control == SERVICE_CONTROL_STOP || record->last_control == SERVICE_CONTROL_SHUTDOWN) return;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wcscmp(argv[1], L"install") == 0)
        return icservice_install_full(kName, nullptr, 0x10, 3, nullptr);
    if (argc > 1 && std::wcscmp(argv[1], L"uninstall") == 0) return icservice_uninstall(kName);
    static icservice_desc record{0, kName, serve};
    return icservice_run(&record) ? 0 : 2;
}
