// pkg-service: carries an update through the three boots that the write filter needs.
#include <cstdio>
#include <string_view>

#include "base/text.h"
#include "hostutil/logging.h"
#include "hostutil/service_host.h"
#include "update/service/service.h"

namespace {

using vemo::update::kServiceName;

int install() {
    std::printf("Install %s service.\n", kServiceName);
    const int status =
        icservice_install_fullA(kServiceName, "VEMOSERVICES", SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                                SERVICE_AUTO_START, "cfgstored\0");
    if (status != 0) {
        xplogErrA("ERROR: Could not install %s service\n", kServiceName);
        return status;
    }
    // A crashed service comes back a minute later, and with it a pending update.
    icservice_add_descriptionA(kServiceName);
    icservice_add_failure_actionA(kServiceName);
    return status;
}

int uninstall() {
    std::printf("Uninstall %s service.\n", kServiceName);
    const int status = icservice_uninstallA(kServiceName);
    if (status != 0) xplogErrA("ERROR: Could not uninstall %s service\n", kServiceName);
    return status;
}

icservice_descA service{0, kServiceName, vemo::update::update_service_body};

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    xplogProcessName = kServiceName;
    const std::wstring_view first = argc > 1 ? argv[1] : L"";
    if (vemo::starts_with_nocase(first, L"-i")) return install();
    if (vemo::starts_with_nocase(first, L"-u")) return uninstall();
    return icservice_runA(&service);
}
