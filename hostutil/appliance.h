// The building blocks of the switch into and out of appliance mode, in which the device logs a local account on by
// itself. Each stands alone: the order is the caller's. Tests give 1 or 0.
#pragma once

#include <windows.h>

extern "C" {

// Copy logon and desktop values under their own names into the 64-bit view; a failed copy is logged and the rest go
// on. The first seven create the destination key.
void appliance_copy_shell_value(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_background_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_wallpaper_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_wallpaper_data_ie(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_SAS_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_SAS_data_policy(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_data_users_policy(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_autologon_data(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_showlogonoption_value(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);
void appliance_copy_screensaveractive_value_users(HKEY from_root, const wchar_t* from, HKEY to_root, const wchar_t* to);

// Switches the write filter off for the next start, after noting in the data folder whether it was on ("true").
// 1; 0 when the marker says that it has been done; -1 after a failure, which leaves no marker.
int appliance_disable_fbwf(const wchar_t* previous_state, const wchar_t* marker_name);
// Undoes that. 1; 0 when there is no note; -1 after a failure, which keeps the note for another try.
int appliance_restore_fbwf_state(const wchar_t* marker_name);

int xenDeskApplianceActive();
int vdmApplianceActive();
int isXenDeskApplianceSwitching();
int isClientDomainJoined();

void setApplianceAutologonMade();
int getApplianceAutologonMade();
void deleteApplianceAutologonMade();

void applianceDisableAutologon();

enum { APPLIANCE_XENDESKTOP, APPLIANCE_VDM };

// The appliance's account and the computer's name. Sizes count bytes; the password is cut to fit. 0, or 1 when
// something could not be read; the rest is filled all the same.
int applianceGetAutologonData(int kind, wchar_t* user, DWORD user_size, wchar_t* password, DWORD password_size,
                              wchar_t* computer, DWORD computer_size);

// Names the last user in every session of the logon screen.
void UpdateLogonUISessionData(const wchar_t* user, const wchar_t* domain);

// Starts the commands of the Run key: with 1 the current user's, otherwise the machine's.
void applianceStartRunEntries(int which);

// The two numbers of "1024x768"; 0 without the small "x".
int applianceGetXResolution(const wchar_t* resolution);
int applianceGetYResolution(const wchar_t* resolution);
// Whether the screen has the ratio, in whole-number arithmetic.
int applianceCheckResolution(int width, int height, int ratio_width, int ratio_height);

// Whether both pictures can be read and are the same.
int isApplianceWallpaperAllreadySet(const wchar_t* source, const wchar_t* target);
// Installs the logon background that fits the screen: set 1 is Windows' own, any other the appliance's. The exit code
// of the write filter's commit, or 0 without a filter; 1 when nothing was installed; -1 unless this is Windows 7.
int setApplianceWallpaperWes7(int width, int height, int picture_set);
}
