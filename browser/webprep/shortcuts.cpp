#include <windows.h>

#include "base/com.h"
#include "browser/webprep/log.h"
#include "browser/webprep/session_files.h"
#include "hostutil/shortcuts.h"

namespace webprep {

namespace {

constexpr wchar_t kSuffix[] = L"(IE).lnk";

struct Place {
    const wchar_t* folder;
    const wchar_t* wanted;  // the store key that asks for a link here
    int (*remove)(const wchar_t* pattern);
};

constexpr Place kStartMenu{L"%SYSTEMDRIVE%\\ProgramData\\Microsoft\\Windows\\Start Menu", L"sessions.web.startmenu",
                           delete_startmenu_session_shortcuts};
constexpr Place kDesktop{L"%SYSTEMDRIVE%\\Users\\Public\\Desktop", L"sessions.web.desktop",
                         delete_desktop_session_shortcuts};
constexpr Place kStartup{L"%SYSTEMDRIVE%\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
                         L"sessions.web.autostart", delete_startmenu_session_shortcuts};
constexpr const Place* kPlaces[] = {&kStartMenu, &kDesktop, &kStartup};

// The name goes into the folder as it is, so it must be a file name of that folder and nothing more.
bool is_file_name(const std::wstring& name) {
    for (const wchar_t c : name) {
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    }
    return true;
}

struct Link {
    std::wstring target;
    std::wstring icon;
    std::wstring name;
};

void create_at(const Link& link, const Place& place, const std::wstring& arguments) {
    const auto folder = expanded(place.folder);
    if (!folder) {
        kLog.error(L"Can not expand the system variables in %s",
                   std::wstring(place.folder) + L"\\" + link.name + kSuffix);
        return;
    }
    const std::wstring file = *folder + L"\\" + link.name + kSuffix;
    create_shortcut(link.target.c_str(), file.c_str(), arguments.c_str(), link.icon.c_str(), 0);
}

bool is_wanted(Settings& settings, const Place& place) {
    const Text wanted = settings.get(place.wanted);
    return wanted && is_true(*wanted);
}

}  // namespace

std::optional<std::wstring> expanded(const std::wstring& text) {
    if (ExpandEnvironmentStringsW(text.c_str(), nullptr, 0) == 0) return std::nullopt;
    return vemo::expand_environment(text);
}

void remove_browser_shortcuts() {
    for (const Place* place : kPlaces) {
        const std::wstring pattern = std::wstring(place->folder) + L"\\*" + kSuffix;
        const auto files = expanded(pattern);
        if (!files) {
            kLog.error(L"Can not expand the system variables in %s", pattern);
        } else if (!files->empty()) {
            place->remove(files->c_str());
        }
    }
}

void create_browser_shortcuts(Settings& settings) {
    const auto icon = expanded(kBrowserProgram);
    if (!icon) {
        kLog.error(L"Could not expand environment string: %s!", kBrowserProgram);
        return;
    }
    const Text name = settings.get(L"sessions.web.name");
    if (!name) {
        kLog.error(L"Cannot get cfgstored value for name (Code %ld)", static_cast<long>(name.code()));
        return;
    }
    if (!is_file_name(*name)) {
        kLog.error(L"The session name %s cannot name a shortcut!", *name);
        return;
    }
    // Only this exact word turns the kiosk mode on.
    const bool kiosk = settings.get(L"sessions.web.websettings.kioskmode").value_or(L"") == L"true";
    const Link link{vemo::path_of(L"appgo_exe"), *icon, *name};
    const std::wstring arguments = kiosk ? L"ie -k" : L"ie";
    const std::pair<const Place*, std::wstring> links[] = {
        {&kStartMenu, arguments}, {&kDesktop, arguments}, {&kStartup, kiosk ? L"ie_autostart -k" : L"ie_autostart "}};
    // Starting COM costs more than a link: it is started once, for the first link.
    std::optional<vemo::ComApartment> com;
    for (const auto& [place, link_arguments] : links) {
        if (!is_wanted(settings, *place)) continue;
        if (!com) com.emplace(COINIT_MULTITHREADED);
        create_at(link, *place, link_arguments);
    }
}

}  // namespace webprep
