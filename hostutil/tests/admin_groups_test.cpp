// The group walk behind is_luser_admin.
#include "hostutil/admin_groups.h"

#include <gtest/gtest.h>

namespace vemo::hostutil {
namespace {

// Wine answers no group list for an account that a process added, so the lists are made here.
TEST(AdminGroups, OnlyAGroupNamedAdministratorsAmongTheCountedOnesCounts) {
    wchar_t users[] = L"Users", remote[] = L"Remote Desktop Users", administrators[] = L"Administrators",
            longer[] = L"Administrators2";
    const LOCALGROUP_USERS_INFO_0 member[] = {{users}, {administrators}};
    const LOCALGROUP_USERS_INFO_0 ordinary[] = {{users}, {remote}, {longer}};
    EXPECT_TRUE(names_administrators(member, 2));
    EXPECT_FALSE(names_administrators(member, 1)) << "a group past the count is not the user's";
    EXPECT_FALSE(names_administrators(ordinary, 3));
    EXPECT_FALSE(names_administrators(nullptr, 0));
}

}  // namespace
}  // namespace vemo::hostutil
