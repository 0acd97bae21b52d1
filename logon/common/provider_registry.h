// Where Windows finds a credential provider's DLL, and where we keep the path that the wrapper took the place of.
#pragma once

#include <optional>
#include <string>

#include "base/registry.h"

namespace vemo::logon {

constexpr wchar_t kWrapperFile[] = L"LogonWrap.dll";
constexpr wchar_t kProductKey[] = LR"(SYSTEM\VEMO)";
constexpr wchar_t kSavedProvidersKey[] = LR"(SYSTEM\VEMO\CredentialProviders)";

// Whether a provider's DLL path names the wrapper's file, in any letter case and in any folder.
bool names_wrapper(const std::wstring& dll_path);

// In braces, with upper-case digits.
std::wstring clsid_text(REFCLSID clsid);

// The provider's InProcServer32 key, below HKLM.
std::wstring server_key(const std::wstring& clsid);

// That key's default value. Logs a failure.
std::optional<RegValue> registered_server(const std::wstring& clsid);

}  // namespace vemo::logon
