#include "foundation/Codage.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {

TEST(GetRandomString, AlphabetLengthAndNoRepetition)
{
    const QString confusables = QStringLiteral("0O1IlL6Gg");
    for (int essai = 0; essai < 200; ++essai) {
        const QString code = TCustomCodage::GetRandomString(6, true, true, false);
        ASSERT_EQ(code.size(), 6);
        EXPECT_EQ(std::set<QChar>(code.begin(), code.end()).size(), 6u) << code.toStdString();
        for (QChar c : code) {
            EXPECT_FALSE(confusables.contains(c)) << code.toStdString();
            EXPECT_FALSE(c.isLower()) << code.toStdString();
        }
    }
    // Without repetition, the whole alphabet of 22 letters comes out once each.
    const QString toutes = TCustomCodage::GetRandomString(21, true, false, false);
    EXPECT_EQ(std::set<QChar>(toutes.begin(), toutes.end()).size(), 21u);
    // Longer than the alphabet: repetitions are allowed rather than looping forever.
    EXPECT_EQ(TCustomCodage::GetRandomString(30, true, false, false).size(), 30);
    EXPECT_TRUE(TCustomCodage::GetRandomString(0, true, true, true).isEmpty());

    std::set<QChar> vus;
    for (int essai = 0; essai < 100; ++essai)
        for (QChar c : TCustomCodage::GetRandomString(20, false, true, true))
            vus.insert(c);
    EXPECT_EQ(vus.size(), 22u + 7u + 22u);
    // Two draws of a long code do not repeat.
    EXPECT_NE(TCustomCodage::GetRandomString(32, false, true, true),
              TCustomCodage::GetRandomString(32, false, true, true));
}

} // namespace orv
