// Per-site privacy, location requests, the pop-up blocker and InPrivate browsing.
#include <optional>

#include "base/text.h"
#include "browser/webprep/groups.h"
#include "browser/webprep/log.h"

namespace webprep {

namespace {

constexpr wchar_t kHistory[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\P3P\\History\\";
// The longest name that a registry key may have.
constexpr size_t kLongestKeyName = 255;

constexpr Row kLocation[] = {{L"allow_physical_location_request", L"Geolocation", L"BlockAllWebsites", kFlag}};
constexpr Row kNotificationBar[] = {{L"popup_blocker_show_notification_bar", L"New Windows", L"UseSecBand", kFlag}};
constexpr Row kInPrivate[] = {{L"inprivate_browsing_disable_toolbars", L"Safety\\PrivacIE", L"DisableToolbars", kFlag}};

struct BlockingLevel {
    const wchar_t* level;
    DWORD values[5];
};
constexpr const wchar_t* kBlockingValues[] = {L"BlockUserInit", L"UseTimerMethod", L"UseHooks", L"AllowHTTPS",
                                              L"BlockControls"};
constexpr BlockingLevel kBlockingLevels[] = {
    {L"Low", {0, 1, 1, 1, 0}},
    {L"Medium", {0, 0, 1, 0, 0}},
    {L"High", {1, 0, 0, 0, 1}},
};

int instances(const Context& context, const wchar_t* template_path) {
    // A count that cannot be had means that there is none.
    return context.settings.count(template_path).value_or(0);
}

std::optional<std::wstring> instance_value(const Context& context, const wchar_t* family, int number,
                                           const wchar_t* part) {
    const std::wstring key = vemo::format(L"sessions.web.websettings.%s%i.%s", family, number, part);
    return context.settings.get(key);
}

// An address becomes the name of a key, which must neither leave nor deepen its place.
bool is_key_name(const std::wstring& address) {
    return !address.empty() && address.size() <= kLongestKeyName && address.find_first_of(L"\\\r\n") == address.npos;
}

void write_privacy_sites(const Context& context) {
    const int count = instances(context, L"sessions.web.websettings.privacy_site%");
    for (int number = 0; number < count; ++number) {
        const auto address = instance_value(context, L"privacy_site", number, L"website.address");
        const auto action = instance_value(context, L"privacy_site", number, L"website.action");
        if (!address || !action) continue;
        if (!is_key_name(*address)) {
            kLog.error(L"Skipped the privacy site %i, whose address cannot name a key", number);
            continue;
        }
        const std::wstring key = user_key(kHistory + *address);
        const DWORD decision = vemo::equals_nocase(*action, L"Block") ? 5 : 1;
        if (create_key(context, key) != 0) continue;
        if (const int code = context.image.set_dword(key, L"@", decision); code != 0) {
            kLog.error(L"Error setting value for %s (Code %ld)", *address, static_cast<long>(code));
        }
    }
}

void write_allowed_popups(const Context& context) {
    static constexpr char kNoData[3] = {};
    const int count = instances(context, L"sessions.web.websettings.popup_blocker_allowed_site%");
    for (int number = 0; number < count; ++number) {
        const auto address = instance_value(context, L"popup_blocker_allowed_site", number, L"website.address");
        if (!address) continue;
        const std::string_view data(kNoData, std::size(kNoData));
        if (const int code = context.image.set_binary(table_key(L"New Windows\\Allow"), *address, data); code != 0) {
            kLog.error(L"Error setting value for %s (Code %ld)", *address, static_cast<long>(code));
        }
    }
}

bool write_blocking_level(const Context& context) {
    const auto level = read_own(context, L"sessions.web.websettings.popup_blocker_blocking_level");
    if (!level) return false;
    for (const BlockingLevel& known : kBlockingLevels) {
        if (!vemo::equals_nocase(*level, known.level)) continue;
        for (size_t index = 0; index < std::size(kBlockingValues); ++index) {
            const wchar_t* const name = kBlockingValues[index];
            if (const int code = context.image.set_dword(table_key(L"New Windows"), name, known.values[index])) {
                kLog.error(L"Error setting value for %s (Code %ld)", name, static_cast<long>(code));
            }
        }
    }
    return true;
}

}  // namespace

int ie_privacy_popups(const Context& context) {
    write_privacy_sites(context);
    if (write_rows(context, kLocation) != 0) return kGroupEnded;
    write_allowed_popups(context);
    if (write_rows(context, kNotificationBar) != 0 || !write_blocking_level(context)) return kGroupEnded;
    return write_rows(context, kInPrivate) == 0 ? 0 : kGroupEnded;
}

}  // namespace webprep
