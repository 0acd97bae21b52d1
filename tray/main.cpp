// devicetray: the device's icon in the notification area, with its information window and settings dialogs.
#include <cstdio>
#include <memory>

#include "tray/log.h"
#include "tray/main_dialog.h"
#include "winkit/application.h"

namespace tray {
namespace {

int trayConsoleMain(winkit::Application& application) {
    xplogDbg(kLogName, L"\nStart devicetray.exe\n");
    if (!application.arguments()) {
        std::fputs("CommandLineToArgvW failed\n", stdout);
        return 0;
    }
    if (application.isAlreadyRunning()) {
        xplogErr(kLogName, L"devicetray allready running!");
        return 0;
    }
    const auto mainDialog = std::make_unique<MainDialog>();
    if (!mainDialog->initialize()) return -1;
    xplogDbg(kLogName, L"\nEnd devicetray.exe\n");
    return application.run();
}

}  // namespace
}  // namespace tray

int wmain() { return winkit::start(tray::trayConsoleMain); }
