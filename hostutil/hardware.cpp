#include "hostutil/hardware.h"

#include "base/boundary.h"
#include "base/text.h"
#include "hostutil/internal.h"
#include "hostutil/registry.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr size_t kLongestLocation = 511;
constexpr size_t kSectorSize = 512;
constexpr size_t kSignatureOffset = 383;
constexpr size_t kSignatureSize = 7;

int is_model(const wchar_t* path, std::initializer_list<std::wstring_view> product_names) {
    const HeapPtr<wchar_t> name(read_value_from_infofile(path, L"ProductName"));
    return name && std::ranges::find(product_names, name.get()) != product_names.end();
}

int copy_location_item(std::wstring_view location, std::wstring_view item, wchar_t* value, size_t room) {
    const size_t start = location.find(item);
    if (start == location.npos) return -1;
    const size_t comma = location.find(L',', start);
    std::wstring_view text = location.substr(start, comma - start);
    text.remove_prefix(std::min(item.size() + 1, text.size()));
    if (comma != location.npos && text.size() >= room) {
        log_error(L"Insufficient buffer size");
        return -1;
    }
    copy_cut(text, value, room);
    return 0;
}

UniqueHandle open_disk(int number) {
    UniqueHandle disk(CreateFileW(format(L"\\\\.\\PhysicalDrive%d", number).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!disk) log_error_in_every_build(L"Could not CreateFile to PHYSICAL_DRIVE_%d.", number);
    return disk;
}

bool read_signature(char* signature) {
    UniqueHandle disk = open_disk(0);
    if (!disk) disk = open_disk(1);
    if (!disk) return false;
    alignas(kSectorSize) char sector[kSectorSize];
    DWORD read = 0;
    if (!ReadFile(disk.get(), sector, sizeof sector, &read, nullptr) || read != sizeof sector) {
        log_error_in_every_build(L"Could not ReadFile from physical device.");
        return false;
    }
    copy_cut({sector + kSignatureOffset, kSignatureSize}, signature, kSignatureSize + 1);
    return true;
}

}  // namespace

int isArvelo(const wchar_t* path) { return is_model(path, {L"Arvelo", L"VEMO-Arvelo"}); }
int isBrisane(const wchar_t* path) { return is_model(path, {L"VEMO-Brisane"}); }
int isQuellan(const wchar_t* path) { return is_model(path, {L"Quellan", L"VEMO-Quellan", L"945GSE"}); }
int isSorvik(const wchar_t* path) { return is_model(path, {L"Sorvik"}); }
int isTolmera(const wchar_t* path) { return is_model(path, {L"Tolmera"}); }
int isVandrel(const wchar_t* path) { return is_model(path, {L"Vandrel"}); }
int isPellisk(const wchar_t* path) { return is_model(path, {L"Pellisk"}); }
int isOrmadin(const wchar_t* path) { return is_model(path, {L"Ormadin"}); }
int isKaldrin(const wchar_t* path) { return is_model(path, {L"Kaldrin"}); }
int isMirovet(const wchar_t* path) { return is_model(path, {L"Mirovet"}); }
int isNesvarin(const wchar_t* path) { return is_model(path, {L"Nesvarin"}); }
int isUlvaro(const wchar_t* path) { return is_model(path, {L"Ulvaro"}); }
int isZentrav(const wchar_t* path) { return is_model(path, {L"Zentrav"}); }
int isYorvane(const wchar_t* path) { return is_model(path, {L"Yorvane"}); }

int getHwLocationParam(const wchar_t* device_id, const wchar_t* item, wchar_t* value, int characters) {
    if (!device_id || !item || !value || characters <= 0) return -1;
    wchar_t location[kLongestLocation + 1];
    DWORD size = sizeof location;
    DWORD type = REG_NONE;
    int error = winreg_get_value(HKEY_LOCAL_MACHINE, L"SYSTEM\\VEMO\\HWInfo", device_id, &type, location, &size);
    if (!error && type != REG_SZ && type != REG_EXPAND_SZ) error = ERROR_UNSUPPORTED_TYPE;
    if (!error) return copy_location_item(location, item, value, characters);
    log_error(L"Can not get the location value for %s from registry", device_id);
    return error;
}

int getGfxMemorySize() {
    return guarded(0, [] {
        const auto folder = isOsWindows7OrAbove() ? path_of(L"e_data_path") : configured_folder(L"CONFIG");
        if (!folder) {
            log_error(L"Can not get the value of tag CONFIG from the VEMO config file");
            return 0;
        }
        const auto size = tag_value(join_path(*folder, L"machinefacts.ini"), L"VideoAdapterRAM0");
        return size ? static_cast<int>(std::wcstol(size->c_str(), nullptr, 10)) : 0;
    });
}

int getVemoSignature(char signature[8]) {
    return signature && guarded(false, [&] { return read_signature(signature); });
}
