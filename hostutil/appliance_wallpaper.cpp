// The logon background of Windows 7.
#include <array>
#include <cwchar>

#include "base/boundary.h"
#include "base/text.h"
#include "hostutil/appliance.h"
#include "hostutil/fbwf.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/md5.h"
#include "hostutil/process.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kNotInstalled = 1;
constexpr wchar_t kFolder[] = L"\\Windows\\System32\\oobe\\info\\backgrounds\\";
constexpr wchar_t kTarget[] = L"backgroundDefault.jpg";

struct Ratio {
    int width;
    int height;
    const wchar_t* picture;
    const wchar_t* name;
};

constexpr Ratio kRatios[] = {
    {4, 3, L"4x3.jpg", L"4:3"},    {3, 4, L"4x3.jpg", L"3:4"},      {16, 9, L"16x9.jpg", L"16:9"},
    {9, 16, L"16x9.jpg", L"9:16"}, {16, 10, L"16x9.jpg", L"16:10"}, {10, 16, L"16x9.jpg", L"10:16"},
};
constexpr Ratio kAnyRatio{0, 0, L"4x3.jpg", L"the default"};

const Ratio& ratio_of(int width, int height) {
    for (const Ratio& ratio : kRatios) {
        if (applianceCheckResolution(width, height, ratio.width, ratio.height)) return ratio;
    }
    return kAnyRatio;
}

std::optional<std::wstring> picture_path(const std::wstring& name) {
    // The logon screen reads the system's own System32.
    return expand_or_log((L"%SYSTEMDRIVE%" + native_system_path(kFolder + name)).c_str());
}

int commit_background() {
    const auto drive = environment_variable(L"SYSTEMDRIVE");
    if (!drive) {
        log_error(L"Can not expand the system variables in SYSTEMDRIVE");
        return kNotInstalled;
    }
    if (fbwf_volume_open(drive->c_str()) == -1) return 0;
    return executeCommandWithExpandEnvVar(format(L"fbwfmgr /commit %%SYSTEMDRIVE%% %s%s", kFolder, kTarget).c_str(),
                                          XP_WAIT);
}

int install_background(const Ratio& ratio, const std::wstring& picture_set) {
    const auto target = picture_path(kTarget);
    const auto source = picture_path(picture_set + ratio.picture);
    if (!target || !source || isApplianceWallpaperAllreadySet(source->c_str(), target->c_str())) return kNotInstalled;
    if (xpFileCopy(source->c_str(), target->c_str())) return commit_background();
    log_info(L"Can not set the oobe wallpaper for %s relation", ratio.name);
    return kNotInstalled;
}

}  // namespace

int applianceGetXResolution(const wchar_t* resolution) {
    return resolution && std::wcschr(resolution, L'x') ? _wtoi(resolution) : 0;
}

int applianceGetYResolution(const wchar_t* resolution) {
    const wchar_t* const cross = resolution ? std::wcschr(resolution, L'x') : nullptr;
    return cross ? _wtoi(cross + 1) : 0;
}

int applianceCheckResolution(int width, int height, int ratio_width, int ratio_height) {
    return ratio_width != 0 && ratio_height != 0 && height == int64_t{width} / ratio_width * ratio_height;
}

int isApplianceWallpaperAllreadySet(const wchar_t* source, const wchar_t* target) {
    std::array<uint8_t, 16> wanted, present;
    return md5digest_file(source, wanted.data()) == 0 && md5digest_file(target, present.data()) == 0 &&
           wanted == present;
}

int setApplianceWallpaperWes7(int width, int height, int picture_set) {
    if (!isOsWes7OrWindows7()) return -1;
    return guarded(kNotInstalled, [&] {
        return install_background(ratio_of(width, height), picture_set == 1 ? L"backgroundDefault" : L"ApplianceBG_");
    });
}
