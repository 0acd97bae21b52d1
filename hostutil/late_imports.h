// The functions of the window, shell and COM libraries that the library calls. They are bound at their first call,
// so that a program that loads the library does not load and start those libraries before its own first line; see
// base/system_library.h for what a call gives when a function is missing; each binding names the failure of its
// function.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/system_library.h"

namespace vemo::late {

template <auto Function> using Bound = SystemFunction<decltype(Function)>;

inline constexpr wchar_t kUser[] = L"user32.dll";
inline constexpr wchar_t kShell[] = L"shell32.dll";
inline constexpr wchar_t kCom[] = L"ole32.dll";

inline constinit const Bound<&::ExitWindowsEx> ExitWindowsEx{kUser, "ExitWindowsEx", FALSE};
inline constinit const Bound<&::FindWindowW> FindWindowW{kUser, "FindWindowW", nullptr};
inline constinit const Bound<&::GetThreadDesktop> GetThreadDesktop{kUser, "GetThreadDesktop", nullptr};
inline constinit const Bound<&::GetUserObjectInformationW> GetUserObjectInformationW{kUser, "GetUserObjectInformationW",
                                                                                     FALSE};
inline constinit const Bound<&::MessageBoxW> MessageBoxW{kUser, "MessageBoxW", 0};
inline constinit const Bound<&::PostMessageW> PostMessageW{kUser, "PostMessageW", FALSE};
inline constinit const Bound<&::SendMessageTimeoutW> SendMessageTimeoutW{kUser, "SendMessageTimeoutW", 0};

inline constinit const Bound<&::SHChangeNotify> SHChangeNotify{kShell, "SHChangeNotify"};

inline constinit const Bound<&::CoCreateGuid> CoCreateGuid{kCom, "CoCreateGuid", kLastErrorAsHresult};
inline constinit const Bound<&::StringFromGUID2> StringFromGUID2{kCom, "StringFromGUID2", 0};
inline constinit const Bound<&::CreateStreamOnHGlobal> CreateStreamOnHGlobal{kCom, "CreateStreamOnHGlobal",
                                                                             kLastErrorAsHresult};
inline constinit const Bound<&::GetHGlobalFromStream> GetHGlobalFromStream{kCom, "GetHGlobalFromStream",
                                                                           kLastErrorAsHresult};

}  // namespace vemo::late
