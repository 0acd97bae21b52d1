#include "install/common/user_admin.h"

#include <gtest/gtest.h>

#include "base/handles.h"

namespace {

struct Answer {
    HRESULT result;
    BOOL administrator;
    std::string output;
};

Answer ask() {
    BOOL administrator = -1;
    testing::internal::CaptureStdout();
    const HRESULT result = IsUserAdmin(&administrator);
    return {result, administrator, testing::internal::GetCapturedStdout()};
}

TEST(IsUserAdmin, SaysNothingToAnElevatedAdministrator) {
    const Answer answer = ask();
    EXPECT_EQ(answer.result, S_OK);
    EXPECT_EQ(answer.administrator, TRUE);
    EXPECT_EQ(answer.output, "");
}

TEST(IsUserAdmin, LooksBehindAFilteredToken) {
    alignas(SID) BYTE group[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof group;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, group, &size));
    SID_AND_ATTRIBUTES disabled{group, 0};
    vemo::UniqueHandle full, filtered;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, full.put()));
    ASSERT_TRUE(CreateRestrictedToken(full.get(), 0, 1, &disabled, 0, nullptr, 0, nullptr, filtered.put()));
    ASSERT_TRUE(ImpersonateLoggedOnUser(filtered.get()));
    const Answer answer = ask();
    RevertToSelf();

    EXPECT_EQ(answer.result, S_OK);
    EXPECT_EQ(answer.administrator, TRUE);
    EXPECT_EQ(answer.output, "The user is in admin group, and the process is not elevated.\n");
}

}  // namespace
