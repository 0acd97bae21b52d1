#include "devservices/devctl/drivers.h"

#include <windows.h>
// These need the types of windows.h.
#include <newdev.h>
#include <rpc.h>

#include "base/device_set.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/handles.h"
#include "base/text.h"
#include "devservices/devctl/device_ids.h"

namespace devservices {
namespace {

using UniqueInf = vemo::Unique<HINF, SetupCloseInfFile>;
using UpdateDriver = BOOL(WINAPI*)(HWND, const wchar_t*, const wchar_t*, DWORD, BOOL*);

constexpr size_t kHardwareIdLength = 255;

// The installer wants a full path; a relative one would be taken from its own folder.
std::wstring full_path(const std::wstring& path) {
    wchar_t full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameW(path.c_str(), std::size(full), full, nullptr);
    return length && length < std::size(full) ? std::wstring(full, length) : path;
}

std::optional<GUID> class_of_inf(const std::wstring& inf_path, const Reporter& reporter) {
    const UniqueInf inf(SetupOpenInfFileW(inf_path.c_str(), nullptr, INF_STYLE_WIN4, nullptr));
    wchar_t text[64] = L"";
    if (!inf || !SetupGetLineTextW(nullptr, inf.get(), L"Version", L"ClassGUID", text, std::size(text), nullptr)) {
        const std::string message = vemo::format("SetupGetLineText failed. LastErrorCode: %lu\n", GetLastError());
        reporter.note(message, message);
        return std::nullopt;
    }
    std::wstring inner(text);
    if (inner.size() < 2) return std::nullopt;
    inner = inner.substr(1, inner.size() - 2);
    GUID guid;
    if (UuidFromStringW(reinterpret_cast<RPC_WSTR>(inner.data()), &guid) != RPC_S_OK) return std::nullopt;
    return guid;
}

}  // namespace

int install_driver(const std::wstring& inf_path, const std::wstring& hardware_id, const Reporter& reporter) {
    // A multi-string of one id.
    std::wstring ids = hardware_id.substr(0, kHardwareIdLength);
    ids.append(2, L'\0');

    GUID class_guid;
    wchar_t class_name[128];
    const std::wstring inf = full_path(inf_path);
    if (!SetupDiGetINFClassW(inf.c_str(), &class_guid, class_name, std::size(class_name), nullptr)) {
        reporter.always("SetupDiGetINFClass failed!");
        return -1;
    }
    const vemo::UniqueDeviceSet set(SetupDiCreateDeviceInfoList(&class_guid, nullptr));
    if (!set) {
        reporter.always("Error: Can not create DeviceInfoSet\n");
        return -1;
    }
    SP_DEVINFO_DATA device{sizeof device};
    if (!SetupDiCreateDeviceInfoW(set.get(), class_name, &class_guid, nullptr, nullptr, DICD_GENERATE_ID, &device)) {
        reporter.always("Error: Can not create DeviceInfo\n");
        return -1;
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(ids.data());
    if (!SetupDiSetDeviceRegistryPropertyW(set.get(), &device, SPDRP_HARDWAREID, bytes,
                                           static_cast<DWORD>(ids.size() * sizeof(wchar_t)))) {
        reporter.always("Error: Can not set Device Registry Prperty");
        return -1;
    }
    if (!SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set.get(), &device)) {
        reporter.always("Error: Can not call Class Installer for new Device\n");
        return -1;
    }
    return update_driver(inf, hardware_id, reporter);
}

int update_driver(const std::optional<std::wstring>& inf_path, const std::optional<std::wstring>& hardware_id,
                  const Reporter& reporter) {
    if (!inf_path || !hardware_id) return 0;
    const vemo::UniqueModule library(LoadLibraryW(vemo::system_file(L"newdev.dll").c_str()));
    if (!library) {
        reporter.always("Error: Cannot load library newdev.dll");
        return -1;
    }
    const auto update = vemo::find_export<UpdateDriver>(library.get(), "UpdateDriverForPlugAndPlayDevicesW");
    if (!update) {
        reporter.always("Error: Updatefunction is NULL");
        return -2;
    }
    BOOL restart = FALSE;
    if (!update(nullptr, hardware_id->c_str(), full_path(*inf_path).c_str(), INSTALLFLAG_FORCE, &restart)) {
        reporter.always(vemo::format("Error: Cannot update driver. LastError: 0x%08lx", GetLastError()));
        return -3;
    }
    return 0;
}

InfSearch find_hardware_id(const std::wstring& inf_path, const Reporter& reporter) {
    const auto class_guid = class_of_inf(inf_path, reporter);
    const vemo::UniqueDeviceSet set(
        class_guid ? SetupDiGetClassDevsW(&*class_guid, nullptr, nullptr, DIGCF_PRESENT)
                   : SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
    if (!set) {
        reporter.fail("Error: No handle to DeviceInfo", "Error: No handle to DeviceInfo\n");
        return {-1};
    }
    const std::string path = vemo::to_ansi(inf_path);
    const vemo::UniqueHandle file(
        CreateFileW(inf_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        const std::string text = vemo::format("Error: Can not open file %s\n", path.c_str());
        reporter.fail(text, text);
        return {-1};
    }
    const auto inf = vemo::read_all(file.get());
    if (!inf) {
        const std::string text = vemo::format("Error: Can not read file %s\n", path.c_str());
        reporter.fail(text, text);
        return {-1};
    }
    if (inf->empty()) {
        const std::string text = vemo::format("Error: File %s is empty\n", path.c_str());
        reporter.fail(text, text);
        return {};
    }
    const std::vector<vemo::DeviceEntry> devices = vemo::devices_of(set);
    const bool walked = GetLastError() == ERROR_NO_MORE_ITEMS;
    for (const vemo::DeviceEntry& device : devices) {
        const auto ids = device.property(SPDRP_HARDWAREID);
        if (!ids || ids->texts().empty() || ids->texts().front().empty()) continue;
        const std::wstring form = search_form(ids->texts().front());
        if (inf_mentions(*inf, form, vemo::to_ansi(form))) return {0, form};
    }
    return {walked ? 0 : -1};
}

}  // namespace devservices
