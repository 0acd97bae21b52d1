// shortcuts: links the setup launcher for the user who runs it, or takes those links out of every profile.
#include <shlobj.h>

#include <cstdio>
#include <optional>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "hostutil/files.h"
#include "hostutil/shortcuts.h"
#include "install/common/console.h"
#include "install/common/profiles.h"
#include "install/common/user_admin.h"

namespace vemo {
namespace {

constexpr wchar_t kDesktopLink[] = L"\\Desktop\\VEMO Setup.lnk";
constexpr wchar_t kStartMenuFolder[] = L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Fleetkeeper W7";
constexpr wchar_t kLinkName[] = L"\\VEMO Setup.lnk";

void print(const std::wstring& text) { std::fputws(text.c_str(), stdout); }

std::optional<std::wstring> own_profile_folder() {
    wchar_t folder[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        print(L"Could not get current user profile directory!\n");
        return std::nullopt;
    }
    print(format(L"User profile directory: %s\n", folder));
    return folder;
}

// The shell's answer, so that a link that was not saved is reported.
HRESULT link_launcher(const std::wstring& launcher, const std::wstring& link) {
    return createShortCut(launcher.c_str(), L"", link.c_str(), L"", SW_SHOWNORMAL, L"", launcher.c_str(), 0);
}

void create_desktop_link(const std::wstring& launcher) {
    const std::optional<std::wstring> profile = own_profile_folder();
    if (!profile) return;
    const HRESULT result = link_launcher(launcher, *profile + kDesktopLink);
    if (FAILED(result)) {
        print(format(L"Error. Setup Session: Cannot create link file for user on desktop (Code %ld)",
                     static_cast<long>(result)));
    }
}

void create_start_menu_link(const std::wstring& launcher) {
    const std::optional<std::wstring> profile = own_profile_folder();
    if (!profile) return;
    const std::wstring folder = *profile + kStartMenuFolder;
    create_folders(folder);
    const HRESULT result = link_launcher(launcher, folder + kLinkName);
    if (FAILED(result)) {
        print(format(L"Error. Setup Session: Cannot create link file for user in startmenu (Code %ld)",
                     static_cast<long>(result)));
    }
}

void delete_links_of_all_profiles() {
    for (const Profile& profile : list_profiles(true)) {
        const std::wstring link = profile.path + kDesktopLink;
        if (!profile.is_of_service() && xpFileExists(link.c_str())) xpDeleteFile(link.c_str());
    }
    for (const Profile& profile : list_profiles(true)) {
        const std::wstring folder = profile.path + kStartMenuFolder;
        const std::wstring link = folder + kLinkName;
        if (profile.is_of_service() || !xpFileExists(link.c_str())) continue;
        xpDeleteFile(link.c_str());
        // Only an empty folder goes: whatever else was put there stays.
        RemoveDirectoryW(folder.c_str());
    }
}

void print_help() {
    print(
        L"-v print version\n-h print this help\n-create creates setuppanel desktop shortcut for current user\n"
        L"-deleteall deletes all setuppanel desktop shortcuts\n");
}

}  // namespace
}  // namespace vemo

int wmain(int argc, wchar_t** argv) {
    using namespace vemo;
    print_utf16_to_stdout();
    const std::wstring option = argc > 1 ? argv[1] : L"";
    print(format(L"argc: %d\nargv[1]: %s\n", argc, argc > 1 ? argv[1] : L"(null)"));

    BOOL administrator = FALSE;
    IsUserAdmin(&administrator);
    if (!administrator) return 0;

    const std::wstring launcher = path_of(L"panellaunch_exe");
    if (argc < 2 || option == L"-help") {
        print_help();
    } else if (option == L"-v") {
        print(L"Version 1.0\n");
    } else if (option == L"-create" && xpFileExists(launcher.c_str())) {
        print(L"create\n");
        create_desktop_link(launcher);
        create_start_menu_link(launcher);
    } else if (option == L"-deleteall" && xpFileExists(launcher.c_str())) {
        print(L"delete\n");
        delete_links_of_all_profiles();
    }
    return 0;
}
