// bootprepd: the boot service. It runs the flows that marker files ask for, applies the configuration, and then
// applies committed settings when told so on its pipe.
#include <cstdio>

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include "base/boundary.h"
#include "base/text.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/passwords.h"
#include "devservices/bootprepd/startup.h"
#include "hostutil/service_host.h"

namespace bootprep {
namespace {

constexpr wchar_t kServiceName[] = L"bootprepd";
constexpr wchar_t kServiceGroup[] = L"VEMOSERVICES_CONFIG";
constexpr DWORD kServiceType = SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS;
constexpr wchar_t kDependencies[] = L"cfgstored\0";

// Every step is taken; the last one gives the result.
int install() {
    std::printf("Install %ls service.\n", kServiceName);
    if (icservice_install_full(kServiceName, kServiceGroup, kServiceType, SERVICE_AUTO_START, kDependencies) != 0)
        kLog.error(L"Could not install %s service\n", kServiceName);
    if (icservice_add_description(kServiceName) != 0) kLog.error(L"Could not add description to %s\n", kServiceName);
    if (const long error = secure_password_key())
        kLog.error(L"Cannot secure the key %s of the reset passwords (code %ld)", kPasswordKey, error);
    const int result = icservice_add_failure_action(kServiceName);
    if (result != 0) kLog.error(L"Could not add failure action to %s\n", kServiceName);
    return result;
}

int uninstall() {
    std::printf("Uninstall %ls service.\n", kServiceName);
    const int result = icservice_uninstall(kServiceName);
    if (result != 0) kLog.error(L"Could not uninstall %s service\n", kServiceName);
    return result;
}

int run_service() {
    static icservice_desc record{
        0, kServiceName, [](icservice_desc* service) { vemo::guarded([service] { run_startup_sequence(service); }); }};
    icservice_run(&record);
    return 0;
}

int start() {
    kLog.debug(L"\nStart bootprepd.exe\n");
    int count = 0;
    const vemo::Unique<wchar_t**, LocalFree> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments) {
        std::printf("CommandLineToArgvW failed\n");
        return 0;
    }
    if (count > 1) {
        const std::wstring_view first = arguments.get()[1];
        if (vemo::starts_with_nocase(first, L"-i")) return install();
        if (vemo::starts_with_nocase(first, L"-u")) return uninstall();
    }
    return run_service();
}

}  // namespace
}  // namespace bootprep

int wmain() {
    return vemo::guarded(-1, [] { return bootprep::start(); });
}
