// The markers that this service shares with other programs. A system older than Windows 7 has no path table and
// keeps them at fixed places.
#pragma once

#include <string>

#include "hostutil/convenience.h"

namespace bootprep {

inline std::wstring system_information_marker() { return vemo::path_of(L"systeminfo_ini", L"Z:\\systeminfo.ini"); }

inline std::wstring reset_firmware_marker() {
    return vemo::path_of(L"resetfirmware_ini", L"D:\\data\\resetfirmware.ini");
}

inline std::wstring settings_to_send_marker() {
    return vemo::path_of(L"RMSETTINGS_TO_WRITE", L"E:\\data\\RMSETTINGS_TO_WRITE");
}

}  // namespace bootprep
