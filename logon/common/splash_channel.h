// The registry key through which LogonLaunch and the installation give LogonSplash its texts and pictures.
#pragma once

#include <string>

#include "base/registry.h"

namespace vemo::logon {

constexpr wchar_t kSplashKey[] = LR"(SOFTWARE\VEMO\AGENT\Vlx_GUI)";
constexpr RegView kSplashView = RegView::x32;
constexpr wchar_t kSystemMessage[] = L"systemmessage";
constexpr wchar_t kErrorMessage[] = L"errormessage";

// Empty when the value is missing.
inline std::wstring splash_text(const wchar_t* name) {
    return read_text(HKEY_LOCAL_MACHINE, kSplashKey, name, kSplashView).value_or(L"");
}

}  // namespace vemo::logon
