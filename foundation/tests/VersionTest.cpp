/*
 * Checks the version types and the three-way comparison functions against fixed values. The tests
 * share no state, so each can run alone. One compares every pair of an ascending list, one cuts
 * and pads lists of numbers, one copies the raw bytes of a TypeNetVersion to pin its layout, and
 * the last reads the sign that a comparison leaves in r.
 */
#include "foundation/Comparaisons_TypesCommuns.h"
#include "foundation/Type_NetVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

TEST(TypeVersion, OrderingIgnoresTheNameAndShorterIsLower)
{
    // The list is strictly ascending, so the two indexes give the expected answer for each pair.
    // {5, 1} before {5, 1, 0} shows that a missing number sorts below a 0 that is present; {255,
    // 0} before {256} shows that numbers count by value, not by the length of the list.
    const std::vector<TypeVersion> ordre = {
        {5}, {5, 1}, {5, 1, 0}, {5, 1, 1}, {5, 2}, {255, 0}, {256}, {2013, 0}, {2013, 0, 1},
    };
    for (size_t i = 0; i < ordre.size(); ++i)
        for (size_t j = 0; j < ordre.size(); ++j) {
            const TypeVersion& a = ordre[i];
            const TypeVersion& b = ordre[j];
            EXPECT_EQ(TypeVersion::Comparer(a, b), i < j ? -1 : (i > j ? 1 : 0))
                << a.EnChaine(u"."_s).toStdString() << " / " << b.EnChaine(u"."_s).toStdString();
            EXPECT_EQ(a < b, i < j);
            EXPECT_EQ(a <= b, i <= j);
            EXPECT_EQ(a > b, i > j);
            EXPECT_EQ(a >= b, i >= j);
            EXPECT_EQ(a != b, i != j);
        }
    EXPECT_EQ(TypeVersion({2013, 0}, u"ORVENTA"_s), TypeVersion({2013, 0}, u"AUTRE"_s));
    EXPECT_EQ(TypeVersion(), TypeVersion());
}

TEST(TypeVersion, TextFormsCuttingAndMajor)
{
    const TypeVersion v({1, 2, 3}, u"X"_s);
    EXPECT_EQ(v.EnChaine(u"."_s), u"1.2.3"_s);
    // The second argument is the index of the first number written: 1 skips the "1", and 3, the
    // size of the list, leaves nothing.
    EXPECT_EQ(v.EnChaine(u"."_s, 1), u"2.3"_s);
    EXPECT_TRUE(v.EnChaine(u"."_s, 3).isEmpty());
    EXPECT_EQ(v.VersionMajeure(), 1u);
    EXPECT_EQ(TypeVersion().VersionMajeure(), 0u);
    const TypeVersion longue(v, 5);
    EXPECT_EQ(longue.Numeros, (std::vector<uint32_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(longue.NomApplication, u"X"_s);
    EXPECT_EQ(TypeVersion(v, 2).Numeros, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(TypeVersion(v, 0).Numeros.empty());
}

TEST(TypeNetVersion, RawLayoutAndConversions)
{
    const TypeNetVersion net(TypeVersion({2013, 4, 1}, u"Contrôleur"_s));
    unsigned char brut[272];
    // 272 bytes are 1 length byte, 255 name bytes and four 32-bit numbers: 256 + 16.
    static_assert(sizeof(brut) == sizeof(TypeNetVersion));
    std::memcpy(brut, &net, sizeof(brut));
    EXPECT_EQ(brut[0], 10);
    EXPECT_EQ(std::memcmp(brut + 1, "Contr\xF4leur", 10), 0);
    for (int i = 11; i < 256; ++i) {
        ASSERT_EQ(brut[i], 0) << i;
    }
    // 2013 is 0x07DD, stored low byte first as DD 07. The version has three numbers, so the fourth
    // field is 0, and it comes back as a fourth number below.
    const unsigned char nombres[16] = {0xDD, 0x07, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(brut + 256, nombres, 16), 0);

    // Numbers above 255 travel whole in their 32-bit fields.
    const TypeVersion relue = static_cast<TypeVersion>(net);
    EXPECT_EQ(relue.Numeros, (std::vector<uint32_t>{2013, 4, 1, 0}));
    EXPECT_EQ(relue.NomApplication, u"Contrôleur"_s);

    // A name beyond 255 bytes is cut; an unmappable character is stored as "?".
    const TypeNetVersion longue(TypeVersion({1}, QString(300, QLatin1Char('n')) + u"中"_s));
    EXPECT_EQ(longue.NomApplication.FLongueur, 255);
    EXPECT_EQ(static_cast<TypeVersion>(TypeNetVersion(TypeVersion({1}, u"a中"_s))).NomApplication, u"a?"_s);
    TypeNetVersion vide;
    EXPECT_EQ(static_cast<TypeVersion>(vide).Numeros, (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST(Comparaisons, ThreeWayComparisonsStopAtTheFirstDifference)
{
    int r = 99;
    EXPECT_TRUE(ComparerEntier(-1, 1, r));
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(ComparerCardinal(7, 7, r));
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(ComparerOctet(200, 100, r));
    EXPECT_EQ(r, 1);
    // 0xE9 must count as 233, above 'a' (97), even where plain char is signed.
    EXPECT_TRUE(Comparer8Bits(char(0xE9), 'a', r));
    EXPECT_EQ(r, 1);
    const unsigned char a[] = {1, 2, 0x80}, b[] = {1, 2, 0x7F};
    EXPECT_TRUE(ComparerMemoire(a, b, 3, r));
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(ComparerMemoire(a, b, 2, r));
    EXPECT_FALSE(ComparerMemoire(a, b, 0, r));
    EXPECT_FALSE(ComparerTexte(u"ÉTÉ"_s, u"été"_s, r));
    EXPECT_TRUE(ComparerTexte(u"été"_s, u"ete"_s, r));
    EXPECT_FALSE(ComparerTexteTri(u"Abc"_s, u"aBC"_s, r));
    EXPECT_TRUE(ComparerChaine(u"Abc"_s, u"aBC"_s, r));
    // By code unit "é" (0xE9) would come after "z" (0x7A); the -1 below pins an alphabetical order
    // instead.
    EXPECT_TRUE(ComparerChaine(u"été"_s, u"zèbre"_s, r));
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(ComparerReel(2.5, 1.5, r));
    EXPECT_EQ(r, 1);
}

} // namespace orv
