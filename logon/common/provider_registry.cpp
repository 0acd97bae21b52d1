#include "logon/common/provider_registry.h"

#include <objbase.h>

#include "base/files.h"
#include "base/text.h"

#include "logon/common/plugin_files.h"

namespace vemo::logon {

bool names_wrapper(const std::wstring& dll_path) { return equals_nocase(file_name_of(dll_path), kWrapperFile); }

std::wstring clsid_text(REFCLSID clsid) {
    wchar_t text[std::size("{00000000-0000-0000-0000-000000000000}")] = {};
    StringFromGUID2(clsid, text, std::size(text));
    return text;
}

std::wstring server_key(const std::wstring& clsid) {
    return LR"(SOFTWARE\Classes\CLSID\)" + clsid + LR"(\InProcServer32)";
}

std::optional<RegValue> registered_server(const std::wstring& clsid) {
    std::optional<RegValue> server = read_value(HKEY_LOCAL_MACHINE, server_key(clsid), L"");
    if (server && server->is_text()) return server;
    kLog.error(L"Can not get the default value of registry key %s ", server_key(clsid));
    return std::nullopt;
}

}  // namespace vemo::logon
