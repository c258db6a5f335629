// The same assertions braced, and look-alikes that are not assertions, pass.
#include <gtest/gtest.h>

static void Verifier(int) {}

TEST(Accolades, Chacune)
{
    int a = 1;
    if (a == 1) {
        ASSERT_EQ(a, 1) << "if";
    }
    if (a == 2) {
    } else {
        EXPECT_NE(a, 2);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(i < 2);
    }
    do {
        EXPECT_EQ(a, 1);
    } while (a < 1);
    if (a)
        Verifier(a); // EXPECT_EQ in a comment
    if (a == 3)
        Verifier(sizeof("ASSERT_TRUE(a)"));
    EXPECT_EQ(a, 1);
}
