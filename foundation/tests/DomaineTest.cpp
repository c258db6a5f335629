/*
 * Checks a set of week numbers 1 to 52 held as bits of a 64-bit value, along with its seven-byte
 * form and its two text forms. Small helpers build a domain from weeks or from a raw value and
 * turn it back into an ascending list for comparison. Raw values matter because they can carry
 * bits that stand for no week, and the tests pin down which operations ignore them. The text tests
 * go both ways, writing and reading back, with malformed input and random values.
 */
#include "foundation/Domaine.h"
#include "foundation/ConversionChaine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Goes through AjouterSemaine, so a number outside 1..52 is dropped silently instead of failing
// the test.
TypeDomaine D(std::initializer_list<uint32_t> ASemaines)
{
    TypeDomaine d;
    for (uint32_t s : ASemaines)
        d.AjouterSemaine(s);
    return d;
}

// SetValeur takes the 64 bits as they are, which lets a test plant bits that AjouterSemaine would
// refuse.
TypeDomaine Brut(uint64_t AValeur)
{
    TypeDomaine d;
    d.SetValeur(AValeur);
    return d;
}

std::vector<int32_t> Semaines(const TypeDomaine& ADomaine)
{
    return ADomaine.ToDynArray().VersVector();
}

} // namespace

TEST(TypeDomaine, WeeksAreBitsOfTheEightBytes)
{
    uint8_t octets[8];
    const TypeDomaine un = D({1});
    std::memcpy(octets, &un, 8);
    // Week n is bit n, so bit 0 stands for no week and week 1 gives 0x02 in the first byte, not
    // 0x01.
    const uint8_t attendu[8] = {0x02, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(octets, attendu, 8), 0);
    EXPECT_EQ(D({52}).Valeur(), uint64_t(1) << 52);
    // The 7 bytes of the weeks alone, both ways.
    const TypeDomaineHebdomadaire hebdo = D({8, 52});
    EXPECT_TRUE(hebdo.Contient(8) && hebdo.Contient(52));
    // Week 8 falls in byte 8 / 8 = 1 at bit 8 % 8 = 0; week 52 falls in byte 6, so seven bytes are
    // enough.
    EXPECT_EQ(hebdo.Octets()[1], 0x01);
    EXPECT_EQ(TypeDomaine(hebdo), D({8, 52}));
    EXPECT_EQ(TypeDomaine(hebdo).FEmpty, 0);
}

TEST(TypeDomaine, OnlyWeeksOneToFiftyTwoArePartOfTheDomain)
{
    TypeDomaine d;
    // 0, 53 and 55 have a bit in the first seven bytes, 56 is the first bit of the eighth, and
    // 1000 lies beyond the 64 bits, where a shift without a range check would be undefined.
    for (uint32_t s : {0u, 53u, 55u, 56u, 1000u})
        d.AjouterSemaine(s);
    EXPECT_TRUE(d.EstVide());
    EXPECT_FALSE(D({52}).Contient(53));
    // An interval is clipped to 1..52 rather than refused, and the reversed one below, 9 to 8,
    // adds nothing.
    d.AjouterIntervalle(50, 60);
    EXPECT_EQ(Semaines(d), (std::vector<int32_t>{50, 51, 52}));
    d.AjouterIntervalle(0, 2);
    d.AjouterIntervalle(9, 8);
    EXPECT_EQ(Semaines(d), (std::vector<int32_t>{1, 2, 50, 51, 52}));
    d.EnleverSemaine(51);
    d.EnleverSemaine(53);
    EXPECT_EQ(Semaines(d), (std::vector<int32_t>{1, 2, 50, 52}));

    // Bits outside weeks 1..52 that a raw record carries take part in nothing but EstVide.
    const TypeDomaine parasite = Brut(uint64_t(1) | uint64_t(0xE0) << 48 | uint64_t(0xFF) << 56 | uint64_t(1) << 7);
    // The raw value sets bit 0, bits 53 to 55, bits 56 to 63 and bit 7, so week 7 is its single
    // real week.
    EXPECT_FALSE(parasite.EstVide());
    EXPECT_EQ(parasite.NombreSemaines(), 1);
    EXPECT_EQ(parasite, D({7}));
    // The union masks its result: even adding an empty domain drops the stray bits and leaves
    // exactly bit 7.
    EXPECT_EQ((parasite + TypeDomaine()).Valeur(), uint64_t(1) << 7);
    EXPECT_EQ(TypeDomaine::Comparer(parasite, D({7})), 0);
    EXPECT_EQ(parasite.PremiereSemaine(), 7u);
    EXPECT_EQ(parasite.DerniereSemaine(), 7u);
    EXPECT_EQ(parasite.ToString(), u"[7]"_s);
    TypeDomaine vide = parasite;
    // Since EstVide sees the stray bits, Vider has to clear the whole value and not just the
    // weeks.
    vide.Vider();
    EXPECT_TRUE(vide.EstVide());
}

TEST(TypeDomaine, SetOperations)
{
    const TypeDomaine a = D({1, 2, 3, 40});
    const TypeDomaine b = D({3, 40, 52});
    EXPECT_EQ(Semaines(a + b), (std::vector<int32_t>{1, 2, 3, 40, 52}));
    EXPECT_EQ(Semaines(a - b), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Semaines(a * b), (std::vector<int32_t>{3, 40}));
    EXPECT_TRUE(D({3, 40}) <= a);
    EXPECT_FALSE(b <= a);
    EXPECT_TRUE(a >= D({}));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(D({1}).EstDisjoint(D({2})));
    EXPECT_FALSE(a.EstDisjoint(b));
    EXPECT_EQ(a.PremiereSemaine(), 1u);
    EXPECT_EQ(b.DerniereSemaine(), 52u);
    // An empty domain answers 0, which can't be mistaken for a week.
    EXPECT_EQ(TypeDomaine().PremiereSemaine(), 0u);
    EXPECT_EQ(TypeDomaine().DerniereSemaine(), 0u);
    EXPECT_GT(TypeDomaine::Comparer(D({52}), D({1, 2, 3})), 0);
    // The result isn't limited to -1, 0 and 1: weeks 1 and 2 have the values 2 and 4, and -2 is
    // their difference. Callers should test the sign.
    EXPECT_EQ(TypeDomaine::Comparer(D({1}), D({2})), -2);

    TypeDomaine c = a;
    c.AjouterDomaine(b);
    c.EnleverDomaine(D({1}));
    // The union gives {1,2,3,40,52}, removing 1 leaves {2,3,40,52}, and week 10 is in the argument
    // alone, so {2,52} remains.
    c.Intersecter(D({2, 52, 10}));
    EXPECT_EQ(Semaines(c), (std::vector<int32_t>{2, 52}));
}

TEST(TypeDomaine, TextForm)
{
    TypeDomaine plage = D({1, 2, 3, 5});
    plage.AjouterIntervalle(10, 52);
    TypeDomaine tout;
    tout.AjouterIntervalle(1, 52);
    const struct
    {
        TypeDomaine Domaine;
        QString Texte;
    } ecritures[] = {
        {D({}), u"[]"_s},         {plage, u"[1..3,5,10..52]"_s}, {D({50, 51, 52}), u"[50..52]"_s},
        {D({52}), u"[52]"_s},     {D({1, 52}), u"[1,52]"_s},     {tout, u"[1..52]"_s},
        {D({1, 2}), u"[1..2]"_s},
    };
    for (const auto& e : ecritures) {
        EXPECT_EQ(e.Domaine.ToString(), e.Texte);
        // Starts from week 9 so that a read which added to the old content instead of replacing it
        // would show.
        TypeDomaine relu = D({9});
        EXPECT_TRUE(relu.FromString(e.Texte)) << e.Texte.toStdString();
        EXPECT_EQ(relu, e.Domaine) << e.Texte.toStdString();
    }

    // A failed read keeps the weeks of the items before the fault, as in [1,2,x,4], which leaves
    // {1,2}. A reversed range is accepted and adds nothing. 4294967297 is 2^32 + 1, which would
    // pass for week 1 if it wrapped to 32 bits.
    const struct
    {
        QString Texte;
        bool Lu;
        std::vector<int32_t> Semaines;
    } lectures[] = {
        {u"[3..1]"_s, true, {}},
        {u"[0]"_s, false, {}},
        {u"[53]"_s, false, {}},
        {u"1,2"_s, false, {}},
        {u"[1;2]"_s, false, {}},
        {u"[1,,2]"_s, false, {1}},
        {u"[,]"_s, false, {}},
        {u"[01,7..08]"_s, true, {1, 7, 8}},
        {u"[1..]"_s, false, {}},
        {u"[..3]"_s, false, {}},
        {u"[1..2..3]"_s, false, {}},
        {u"[ 1]"_s, false, {}},
        {u"[-1]"_s, false, {}},
        {u"[1,2,x,4]"_s, false, {1, 2}},
        {u"["_s, false, {}},
        {u"[]]"_s, false, {}},
        {u"[4294967297]"_s, false, {}},
        {u"[1..52]"_s, true, {}},
    };
    for (const auto& l : lectures) {
        // Week 30 appears in no expected list, so the old content must go even when the read
        // fails.
        TypeDomaine d = D({30});
        EXPECT_EQ(d.FromString(l.Texte), l.Lu) << l.Texte.toStdString();
        if (l.Texte != u"[1..52]"_s) {
            EXPECT_EQ(Semaines(d), l.Semaines) << l.Texte.toStdString();
        } else {
            EXPECT_EQ(d, tout);
        }
    }

    // No week survives the text badly: any domain reads back from its text.
    std::mt19937_64 aleas(52);
    // The fixed seed repeats the same values on each run. They carry stray bits that the text
    // doesn't show, and the equality below holds because it ignores them too.
    for (int i = 0; i < 2000; ++i) {
        const TypeDomaine d = Brut(aleas());
        TypeDomaine relu;
        ASSERT_TRUE(relu.FromString(d.ToString())) << d.ToString().toStdString();
        ASSERT_EQ(relu, d) << d.ToString().toStdString();
        ASSERT_EQ(relu.NombreSemaines(), d.NombreSemaines());
    }
}

TEST(TypeDomaine, FiftyTwoCharacterForm)
{
    using TC = TMethodesConversionChaine;
    // The character at index i stands for week i + 1, hence 3 + 48 + 1 characters with the last
    // one for week 52.
    const QString texte = TC::TypeDomaineToString(D({1, 3, 52}));
    EXPECT_EQ(texte.size(), 52);
    EXPECT_EQ(texte, u"101"_s + QString(48, QLatin1Char('0')) + u"1"_s);
    EXPECT_EQ(TC::StringToTypeDomaine(texte), D({1, 3, 52}));
    // A character other than 1 counts as an absent week, a short text leaves the later weeks out,
    // and characters past the 52nd are ignored.
    EXPECT_EQ(TC::StringToTypeDomaine(u"0110x1"_s), D({2, 3, 6}));
    EXPECT_EQ(TC::StringToTypeDomaine(QString(60, QLatin1Char('1'))).NombreSemaines(), 52);
    EXPECT_TRUE(TC::StringToTypeDomaine(QString()).EstVide());
}

} // namespace orv
