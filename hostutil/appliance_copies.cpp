#include <initializer_list>

#include "hostutil/appliance.h"
#include "hostutil/internal.h"
#include "hostutil/registry.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

struct Value {
    const wchar_t* name;
    const wchar_t* in_messages = name;
};

constexpr Value kWallpaper{L"Wallpaper", L"background data Wallpaper"};

struct Copy {
    HKEY from_root;
    const wchar_t* from;
    HKEY to_root;
    const wchar_t* to;

    void values(std::initializer_list<Value> list) const {
        if (!from || !to) return;
        for (const Value& value : list) {
            const int error = winreg_copy_value(from_root, from, value.name, to_root, to, value.name);
            if (error) log_info(L"Cannot copy %s to %s (Code %ld)", value.in_messages, to, error);
        }
    }

    void key_and_values(std::initializer_list<Value> list) const {
        // The view into which the values go.
        if (from && to) create_regkey_x64(to_root, to);
        values(list);
    }
};

}  // namespace

void appliance_copy_shell_value(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.key_and_values({{L"Shell", L"the Shell"}});
}

void appliance_copy_background_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.key_and_values({{L"Background", L"background data Background"}});
}

void appliance_copy_wallpaper_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.key_and_values({kWallpaper});
}

void appliance_copy_wallpaper_data_ie(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.key_and_values({{L"WallpaperSource", L"background data WallpaperSource"}});
}

void appliance_copy_SAS_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    const Copy copy{from_root, from, to_root, to};
    copy.key_and_values({{L"DisableCAD"}});
    if (!isOsWes7OrWindows7()) copy.values({{L"DisableCtrlAltDel"}, {L"LogonType"}});
}

void appliance_copy_SAS_data_policy(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.key_and_values({{L"DisableCAD", L"DisableCAD (policy set)"}});
}

void appliance_copy_data_users_policy(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.key_and_values({{L"Shell", L"the Shell (policy set)"}, kWallpaper});
}

void appliance_copy_autologon_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.values({{L"AutoAdminLogon"},
                                               {L"ForceAutoLogon"},
                                               {L"DefaultUserName"},
                                               {L"AltDefaultUserName"},
                                               {L"DefaultPassword"},
                                               {L"AltDefaultPassword"},
                                               {L"DefaultDomainName"},
                                               {L"AltDefaultDomainName"}});
}

void appliance_copy_showlogonoption_value(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to) {
    Copy{from_root, from, to_root, to}.values({{L"ShowLogonOptions"}});
}

void appliance_copy_screensaveractive_value_users(HKEY from_root, const wchar_t* from, HKEY to_root,
                                                  const wchar_t* to) {
    Copy{from_root, from, to_root, to}.values({{L"ScreenSaveActive"}});
}
