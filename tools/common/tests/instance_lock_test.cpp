#include "tools/common/instance_lock.h"

#include <gtest/gtest.h>

TEST(InstanceLock, HasOneHolderForEachKey) {
    InstanceLock first("one"), second("one"), other("two");
    EXPECT_FALSE(second.isAnotherRunning());

    ASSERT_TRUE(first.claim());
    EXPECT_FALSE(first.isAnotherRunning());
    EXPECT_TRUE(second.isAnotherRunning());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(other.claim());

    first.release();
    EXPECT_TRUE(second.claim());
}

TEST(InstanceLock, NamesItsObjectsByTheDigestOfKeyAndSuffix) {
    EXPECT_EQ(InstanceLock::makeKey("a", "bc").toStdString(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}
