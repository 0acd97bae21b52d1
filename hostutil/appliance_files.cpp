// What the appliance switch keeps in the data folder: its marker, and the note that restores the write filter.
#include "base/boundary.h"
#include "base/text.h"
#include "hostutil/appliance.h"
#include "hostutil/fbwf.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/process.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kFailed = -1;
constexpr wchar_t kFilterNote[] = L"fbwf_disabled.ini";

std::optional<std::wstring> data_path(const wchar_t* key, const wchar_t* name_below_config = L"") {
    if (isOsWindows7OrAbove()) {
        if (const std::wstring path = path_of(key); path != L" ") return path;
    } else if (const auto folder = configured_folder(L"CONFIG")) {
        return join_path(*folder, name_below_config);
    }
    log_error(L"Can not get the value of tag CONFIG from the VEMO config file");
    return std::nullopt;
}

bool tell_filter(const std::wstring& order) { return xp_sysexec_block((L"fbwfmgr /" + order).c_str(), XP_WAIT) == 0; }

void delete_or_log(const std::wstring& path) {
    if (xpFileExists(path.c_str()) && !xpDeleteFile(path.c_str())) log_info(L"Can not delete %s", path);
}

int disable_filter(bool was_on, const std::wstring& marker, const std::wstring& note) {
    if (xpFileExists(marker.c_str())) return 0;
    if (!create_marker(marker)) return kFailed;
    if (fbwf_volume_open(L"C:") == kFailed) return 1;
    // Without the note nobody would switch the filter on again.
    if (replace_file(note, was_on ? "enable" : "disable") && tell_filter(L"disable")) return 1;
    delete_or_log(marker);
    return kFailed;
}

int restore_filter(const std::wstring& marker, const std::wstring& note) {
    delete_or_log(marker);
    const auto content = read_file(note);
    if (!content) return last_error_is_absence() ? 0 : kFailed;
    const std::string order = to_lower(content->substr(0, content->find_first_of("\r\n")));
    if (order == "enable" && !tell_filter(L"enable")) return kFailed;
    if (order == "disable" && !tell_filter(L"disable")) return kFailed;
    delete_or_log(note);
    return 1;
}

int with_files(const wchar_t* marker_name, auto operation) {
    if (!marker_name || !*marker_name) return kFailed;
    return guarded(kFailed, [&] {
        const auto folder = data_path(L"e_data_path");
        return folder ? operation(join_path(*folder, marker_name), join_path(*folder, kFilterNote)) : kFailed;
    });
}

}  // namespace

int appliance_disable_fbwf(const wchar_t* previous_state, const wchar_t* marker_name) {
    if (!previous_state) return kFailed;
    return with_files(marker_name, [&](const std::wstring& marker, const std::wstring& note) {
        return disable_filter(previous_state == std::wstring_view(L"true"), marker, note);
    });
}

int appliance_restore_fbwf_state(const wchar_t* marker_name) { return with_files(marker_name, restore_filter); }

int isXenDeskApplianceSwitching() {
    return guarded(false, [] {
        const auto marker = data_path(L"xend_switch_ini", L"xend_switch.ini");
        return marker && xpFileExists(marker->c_str());
    });
}
