/*
 * Checks that TDynArray copies share one buffer until one of them writes, and that resizing one
 * copy leaves the other's elements alone.
 */
#include "platform/rtl/DynArray.h"

#include <gtest/gtest.h>

#include <QString>

namespace orv {

TEST(TDynArray, CopiesShareUntilOneWrites)
{
    TDynArray<QString> a{QStringLiteral("x"), QStringLiteral("y")};
    TDynArray<QString> b = a;
    EXPECT_TRUE(b.PartageAvec(a));
    EXPECT_EQ(a.NombreReferences(), 2);
    // DonneesPrivees gives b its own buffer before the write, so a keeps "x" and its reference
    // count falls from 2 to 1.
    b.DonneesPrivees()[0] = QStringLiteral("z");
    EXPECT_FALSE(b.PartageAvec(a));
    EXPECT_EQ(a[0], QStringLiteral("x"));
    EXPECT_EQ(b[0], QStringLiteral("z"));
    EXPECT_EQ(a.NombreReferences(), 1);
}

TEST(TDynArray, SetLengthKeepsThePrefixAndClearsNewSlots)
{
    TDynArray<int32_t> a{1, 2, 3};
    TDynArray<int32_t> partage = a;
    a.SetLength(5);
    EXPECT_EQ(a.VersVector(), (std::vector<int32_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(partage.VersVector(), (std::vector<int32_t>{1, 2, 3}));
    a.SetLength(2);
    EXPECT_EQ(a.VersVector(), (std::vector<int32_t>{1, 2}));
    a.SetLength(0);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Length(), 0);
    // A negative length is refused, while 0 is valid and gives an empty array.
    EXPECT_THROW(a.SetLength(-1), ERangeError);
    EXPECT_EQ(TDynArray<QString>(3)[2], QString());
}

} // namespace orv
