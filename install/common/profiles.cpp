#include "install/common/profiles.h"

#include <span>

#include "base/files.h"
#include "base/text.h"
#include "hostutil/registry.h"

namespace vemo {

std::wstring Profile::name() const { return file_name_of(path); }

bool Profile::is_of_service() const {
    return contains(path, L"LocalService") || contains(path, L"NetworkService") || contains(path, L"systemprofile");
}

std::vector<Profile> list_profiles(bool x64) {
    winreg_profile* records = nullptr;
    DWORD count = 0;
    if ((x64 ? winreg_enumerate_users_x64 : winreg_enumerate_users)(&records, &count) != 0) return {};
    const HeapPtr<winreg_profile> owner(records);

    std::vector<Profile> profiles;
    for (const winreg_profile& record : std::span(records, count)) {
        profiles.push_back({record.sid, expand_environment(record.path)});
    }
    return profiles;
}

}  // namespace vemo
