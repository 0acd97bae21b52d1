// Resource and command ids, shared with the resource script.
#pragma once

#define IDD_MAIN_DIALOG 1031
#define IDI_TRAY 1031
#define IDR_TRAY_MENU_USER 101
#define IDR_TRAY_MENU_ADMIN 1031

#define ID_TRAY_EXIT 40000
#define ID_TRAY_DEVICE_INFO 40001
#define ID_TRAY_DISPLAY_SETTINGS 40002
#define ID_TRAY_NETWORK_SETTINGS 40003
#define ID_TRAY_KEYBOARD_LAYOUT 40004
