// Each assertion below stands alone as the body of a condition or a loop.
#include <gtest/gtest.h>

TEST(Nues, Chacune) {
    int a = 1;
    if (a == 1)
        ASSERT_EQ(a, 1) << "if";
    if (a == 2) {
    } else
        EXPECT_NE(a, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(i < 2);
    while (a < 1)
        ASSERT_FALSE(a);
    for (int i = 0; i < 2; ++i)
        if (i == (a + 1) * 2)
            ADD_FAILURE() << "if in a loop";
    if constexpr (sizeof(int) == 0) GTEST_SKIP() << "on one line";
    if (a) EXPECT_EQ(a, 1); else FAIL();
}
