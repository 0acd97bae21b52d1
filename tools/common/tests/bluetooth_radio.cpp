// Plays bthprops.cpl with one radio that has the address of the test device's adapter. The search announces itself
// and waits for the end of the standard input, so that a test can keep its caller running.
#include <windows.h>
// bluetoothapis.h needs the types of windows.h.
#include <bluetoothapis.h>

#include "base/files.h"

#define EXPORT extern "C" __declspec(dllexport)

EXPORT HBLUETOOTH_RADIO_FIND WINAPI BluetoothFindFirstRadio(BLUETOOTH_FIND_RADIO_PARAMS*, HANDLE* radio) {
    if (!vemo::write_all(GetStdHandle(STD_OUTPUT_HANDLE), "searching\n")) return nullptr;
    vemo::read_all(GetStdHandle(STD_INPUT_HANDLE));
    *radio = vemo::make_event().release();
    return *radio;
}

EXPORT BOOL WINAPI BluetoothFindNextRadio(HBLUETOOTH_RADIO_FIND, HANDLE*) { return FALSE; }

EXPORT BOOL WINAPI BluetoothFindRadioClose(HBLUETOOTH_RADIO_FIND) { return TRUE; }

EXPORT DWORD WINAPI BluetoothGetRadioInfo(HANDLE, BLUETOOTH_RADIO_INFO* info) {
    if (info->dwSize != sizeof *info) return ERROR_REVISION_MISMATCH;
    info->address.ullLong = 0x02005E10000A;
    return ERROR_SUCCESS;
}
