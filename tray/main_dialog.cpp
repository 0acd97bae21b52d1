#include "tray/main_dialog.h"

#include <cstdlib>

#include "base/pipe_server.h"
#include "base/thread.h"
#include "tray/log.h"
#include "tray/network/adapter_query.h"
#include "tray/programs.h"
#include "tray/resource.h"
#include "winkit/application.h"

namespace tray {
namespace {

constexpr UINT WM_TRAY_CALLBACK = WM_APP + 10;
constexpr int MsgShowDeviceInfo = 259;

// Runs until the process ends. It only posts, so it shares nothing with the windows.
void controlPipeServer(HWND mainDialog) {
    const auto onRequest = [mainDialog](std::string_view request) {
        if (std::strtol(std::string(request).c_str(), nullptr, 10) == MsgShowDeviceInfo) {
            xplogDbg(kLogName, L"Control show info dialog");
            PostMessageW(mainDialog, WM_COMMAND, ID_TRAY_DEVICE_INFO, 0);
        }
        return std::nullopt;
    };
    const vemo::PipeServer server{
        .name = L"\\\\.\\pipe\\Cdevicetray", .buffer_size = 1024, .cuts_long_messages = true, .on_request = onRequest};
    // A pipe that cannot be created, its name taken too, stays absent for the program's life; nothing is logged.
    const vemo::UniqueHandle never = vemo::make_event();
    server.serve(never.get());
}

}  // namespace

bool MainDialog::initialize() {
    bindHandlers();
    create(IDD_MAIN_DIALOG);

    const HINSTANCE instance = winkit::Application::instance();
    const UINT iconId = isAdministrator() ? IDR_TRAY_MENU_ADMIN : IDR_TRAY_MENU_USER;
    if (!trayIcon_.create(instance, handle(), WM_TRAY_CALLBACK, L"devicetray - Right click on me!",
                          LoadIconW(instance, MAKEINTRESOURCEW(IDI_TRAY)), iconId)) {
        xplogErr(kLogName, L"Could not create devicetray TrayIcon!");
        return false;
    }
    if (const auto address = lastAssignedAddress(AdapterQuery().list())) trayIcon_.changeTooltip(*address);

    // The console is of use without its pipe too.
    vemo::start_detached([window = handle()] { controlPipeServer(window); });
    return true;
}

void MainDialog::bindHandlers() {
    bindMessage(WM_TRAY_CALLBACK, std::bind_front(&MainDialog::onTrayCallback, this));
    bindCommand(ID_TRAY_EXIT, [this] { onExit(); });
    bindCommand(ID_TRAY_DEVICE_INFO, [this] { onDeviceInfo(); });
    bindCommand(ID_TRAY_DISPLAY_SETTINGS, [this] { onDisplaySettings(); });
    bindCommand(ID_TRAY_NETWORK_SETTINGS, [this] { onNetworkSettings(); });
    bindCommand(ID_TRAY_KEYBOARD_LAYOUT, [this] { onKeyboardLayout(); });
}

LRESULT MainDialog::onTrayCallback(LPARAM mouseMessage, WPARAM iconId) {
    return trayIcon_.handleTrayMessage(iconId, mouseMessage);
}

void MainDialog::onDeviceInfo() {
    if (deviceInfo_.deviceInfoReady()) deviceInfo_.show();
}

// The administrator test chooses the menu; the commands themselves test only whether their window is ready.
void MainDialog::onDisplaySettings() { displaySettings_.show(); }

void MainDialog::onNetworkSettings() {
    if (networkSettings_.networkSettingsReady()) networkSettings_.show();
}

void MainDialog::onKeyboardLayout() {
    if (keyboardLayout_.keyboardLayoutReady()) keyboardLayout_.show();
}

void MainDialog::onExit() {
    keyboardLayout_.destroy();
    networkSettings_.destroy();
    displaySettings_.destroy();
    deviceInfo_.destroy();
    trayIcon_.deleteIcon();
    PostQuitMessage(0);
}

}  // namespace tray
