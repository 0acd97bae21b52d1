#include "logon/LogonWrap/saved_provider.h"

#include "base/files.h"
#include "base/text.h"
#include "logon/common/plugin_files.h"
#include "logon/common/provider_registry.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vemo::logon {
namespace {

constexpr CLSID kOwnClsid{0xb71e3f08, 0x2c94, 0x4a5d, {0x8e, 0x6b, 0x1f, 0x0d, 0x72, 0xa9, 0x3c, 0x45}};
constexpr CLSID kPasswordProvider{0x60b78e88, 0xead8, 0x445c, {0x9c, 0xfd, 0x0b, 0x87, 0xf7, 0x4e, 0xa6, 0xcd}};

bool isWrappedClsid(REFCLSID clsid) {
    const std::optional<RegValue> server = registered_server(clsid_text(clsid));
    return server && server->text() == kWrapperFile;
}

// The text as it is, after logging the complaint, when Windows cannot expand it.
std::wstring expanded(const std::wstring& text,
                      const wchar_t* complaint = L"Can not expand the system variables of value: %s") {
    if (ExpandEnvironmentStringsW(text.c_str(), nullptr, 0) != 0) return expand_environment(text);
    kLog.error(complaint, text);
    return text;
}

}  // namespace

bool is_served(REFCLSID clsid) { return clsid == kOwnClsid || isWrappedClsid(clsid); }

CLSID inner_class(REFCLSID clsid) { return clsid == kOwnClsid ? kPasswordProvider : clsid; }

std::optional<std::wstring> savedProviderPath(REFCLSID clsid) {
    if (clsid == kOwnClsid)
        return expanded(LR"(%SystemRoot%\System32\authui.dll)", L"Can not set the VemoProvider's default dll");

    const std::optional<std::wstring> saved = read_text(HKEY_LOCAL_MACHINE, kSavedProvidersKey, clsid_text(clsid));
    if (!saved) {
        kLog.error(LR"(Can not get the value of registry key %s\%s )", +kSavedProvidersKey, clsid_text(clsid));
        return std::nullopt;
    }
    const std::wstring path = expanded(*saved);
    return contains(path, L":\\") ? path : expanded(LR"(%SystemRoot%\System32\)" + path);
}

bool is_own_file(const std::wstring& dll_path) {
    return is_same_file(dll_path, module_path(reinterpret_cast<HMODULE>(&__ImageBase)));
}

bool is_hidden(const std::wstring& dll_path) {
    return contains(dll_path, L"NcpCredentialProvider.dll") &&
           read_dword(HKEY_LOCAL_MACHINE, kProductKey, L"ncpgina_enabled").value_or(0) == 0;
}

UniqueModule load_provider_dll(const std::wstring& dll_path) {
    return UniqueModule(CoLoadLibrary(std::wstring(dll_path).data(), FALSE));
}

}  // namespace vemo::logon
