/*
 * Checks the rules that random words keep, not particular words: their length, their letters and
 * the place of the letter h. Each test seeds its generator with a fixed number, so a failure comes
 * back on the next run. The first three pass their own generator to GetMot; the last uses the one
 * that Initialiser seeds.
 */
#include "admin/model/RandomMot.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {
namespace {

TEST(RandomMot, LengthsStayWithinTheirBounds)
{
    struct Cas
    {
        int32_t Max, Min, PlusCourt, PlusLong;
    };
    std::mt19937 generateur(20261214);
    // The shortest word is not the minimum asked for: with Max 5 and Min 2, words have 4 or 5
    // letters.
    for (const Cas& c : {Cas{1, 0, 1, 1}, Cas{10, 2, 4, 10}, Cas{5, 2, 4, 5}}) {
        std::set<qsizetype> longueurs;
        for (int i = 0; i < 4000; ++i) {
            const QString mot = TRandomMot::GetMot(c.Max, c.Min, generateur);
            ASSERT_GE(mot.size(), c.PlusCourt) << c.Max << "," << c.Min << " " << mot.toStdString();
            ASSERT_LE(mot.size(), c.PlusLong) << c.Max << "," << c.Min << " " << mot.toStdString();
            for (QChar ch : mot) {
                ASSERT_TRUE(ch >= u'a' && ch <= u'z') << mot.toStdString();
            }
            longueurs.insert(mot.size());
        }
        // Both ends are reached, so the bounds above are not met by accident.
        EXPECT_TRUE(longueurs.count(c.PlusCourt) && longueurs.count(c.PlusLong)) << c.Max << "," << c.Min;
    }
}

TEST(RandomMot, TheLoneHOnlyStartsAWord)
{
    std::mt19937 generateur(7);
    int enTete = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString mot = TRandomMot::GetMot(0, 0, generateur);
        enTete += mot.startsWith(u'h');
        // Starts at 1 to leave out a leading h and keep k - 1 valid.
        for (qsizetype k = 1; k < mot.size(); ++k) {
            if (mot[k] == u'h') {
                ASSERT_TRUE(mot[k - 1] == u'c') << mot.toStdString();
            }
        }
    }
    EXPECT_GT(enTete, 0);
}

TEST(RandomMot, BoundsNoLengthCanMeetStillGiveAWord)
{
    std::mt19937 generateur(3);
    for (int32_t max : {2, 3}) {
        EXPECT_LE(TRandomMot::GetMot(max, max, generateur).size(), max);
    }
}

TEST(RandomMot, ASeededThreadGeneratorRepeatsItsWords)
{
    // Seeding again restarts the sequence; without it the second word would be the next one.
    TRandomMot::Initialiser(42);
    const QString a = TRandomMot::GetMot(10, 2);
    TRandomMot::Initialiser(42);
    EXPECT_EQ(TRandomMot::GetMot(10, 2), a);
}

} // namespace
} // namespace orv
