// keyremap lets Ctrl+Alt+Del reach the remote desktop in the foreground instead of the local Windows.
#include <atomic>
#include <vector>

#include "base/boundary.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"
#include "logon/keyremap/interception.h"

namespace vemo::logon {
namespace {

constexpr Log kLog{L"keyremap"};
constexpr DWORD kPollMs = 100;

struct Client {
    const wchar_t* setting;
    std::array<const wchar_t*, 2> programs;
    ScanCode substitute;
};

constexpr Client kClients[] = {
    {L"vmware.view.redirect_ctrl_alt_del", {L"vmware-view.exe"}, kInsert},
    {L"rdp.winconnect.redirect_ctrl_alt_del", {L"mstsc.exe"}, kEnd},
    {L"ica.wfclient.redirect_ctrl_alt_del", {L"WFICA32.exe", L"CDViewer.exe"}, kEnd},
};

// All that the two threads share. Each poll writes it once, so a stroke never sees half a poll.
std::atomic<ScanCode> foreground_substitute = kNoSubstitute;

std::vector<Client> enabled_clients() {
    cfg::Session store;
    if (!store) {
        kLog.error(L"Can not connect to cfgstored!");
        return {};
    }
    std::vector<Client> enabled;
    for (const Client& client : kClients) {
        const auto value = store.get(client.setting);
        if (!value) kLog.error(L"Can not get value %s from cfgstored!", client.setting);
        if (equals_nocase(value.value_or(L""), L"true")) enabled.push_back(client);
    }
    return enabled;
}

// Empty when there is none. Unlike a process's module list, its image name can be read across 32 and 64 bits.
std::wstring foreground_program() {
    DWORD id = 0;
    if (!GetWindowThreadProcessId(GetForegroundWindow(), &id)) return {};
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) {
        kLog.error(L"OpenProcess id: %i failed! LastError: %i", id, GetLastError());
        return {};
    }
    wchar_t image[1024];
    DWORD length = std::size(image);
    return QueryFullProcessImageNameW(process.get(), 0, image, &length) ? file_name_of({image, length}) : L"";
}

const Client* findForegroundClient(const std::vector<Client>& clients) {
    const std::wstring foreground = foreground_program();
    for (const Client& client : clients) {
        for (const wchar_t* program : client.programs) {
            if (program && equals_nocase(foreground, program)) return &client;
        }
    }
    return nullptr;
}

void poll_foreground(const std::vector<Client>& clients) {
    const Client* const client = findForegroundClient(clients);
    foreground_substitute = client ? client->substitute : kNoSubstitute;
}

DWORD WINAPI threadReceiveStrokes(void* driver) {
    guarded([&] {
        Remapper remapper;
        static_cast<Interception*>(driver)->filter_keystrokes(
            [&](KeyStroke& stroke) { remapper.remap(stroke, foreground_substitute); });
    });
    return 0;
}

int keyremapMain() {
    const std::vector<Client> clients = enabled_clients();
    if (clients.empty()) return 0;

    Interception driver;
    if (!driver) {
        kLog.error(L"Can not load interception.dll!");
        return -1;
    }
    // Every keystroke of the device waits for this process.
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    poll_foreground(clients);
    if (!UniqueHandle(CreateThread(nullptr, 0, threadReceiveStrokes, &driver, 0, nullptr))) {
        kLog.error(L"CreateThread threadReceiveStrokes failed!");
        return -1;
    }
    for (;;) {
        Sleep(kPollMs);
        poll_foreground(clients);
    }
}

}  // namespace
}  // namespace vemo::logon

int wmain() { return vemo::logon::keyremapMain(); }
