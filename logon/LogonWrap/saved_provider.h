// Finds and loads the provider that the wrapper stands in for.
#pragma once

#include <optional>
#include <string>

#include "base/com.h"

namespace vemo::logon {

// Whether the wrapper serves this class: its own, and those that the filter has pointed at it.
bool is_served(REFCLSID clsid);

// The class to create inside. The wrapper's own stands for the Windows password provider.
CLSID inner_class(REFCLSID clsid);

// The full path of the inner provider's DLL. Logs a failure.
std::optional<std::wstring> savedProviderPath(REFCLSID clsid);

// Whether the DLL is this wrapper's own file, which would stand in for itself until the stack ran out.
bool is_own_file(const std::wstring& dll_path);

// Whether the provider in this DLL is to be kept from the logon screen.
bool is_hidden(const std::wstring& dll_path);

// Each object of ours holds one of these, declared before the inner objects, so that none outlives its code.
UniqueModule load_provider_dll(const std::wstring& dll_path);

}  // namespace vemo::logon
