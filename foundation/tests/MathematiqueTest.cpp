/*
 * Checks arithmetic helpers on tables and single values: saturating sums and products, rounding,
 * floor division, primes, bit counts, delays and checksums. In the saturating functions the
 * largest value and its negative act as plus and minus infinity. Inputs with no usable answer,
 * such as a zero divisor, are expected to raise.
 */
#include "foundation/Mathematique.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace orv {

using TM = TMethodesMathematique;

TEST(Mathematique, SaturatingAddition16And32Bits)
{
    // Overflow at the top gives 32767, the infinite value itself, and answers false. At the bottom
    // it stops at -32766, one short of minus infinity, and answers true. -32765 - 1 reaches -32766
    // exactly, without overflow, and answers false.
    const struct
    {
        int16_t X, I;
        int16_t Resultat;
        bool Reponse;
    } cas16[] = {
        {32760, 10, 32767, false}, {-32760, -10, -32766, true}, {32767, -5, 32767, false},
        {-32767, 5, -32767, true}, {100, 32767, 32767, false},  {100, -32767, -32767, true},
        {-100, 50, -50, false},    {-32766, -1, -32766, true},  {-32765, -1, -32766, false},
    };
    for (const auto& c : cas16) {
        int16_t x = c.X;
        EXPECT_EQ(TM::IncrementerSansDebordement(x, c.I), c.Reponse) << c.X << " + " << c.I;
        EXPECT_EQ(x, c.Resultat) << c.X << " + " << c.I;
    }
    int32_t x32 = 2147483640;
    EXPECT_FALSE(TM::IncrementerSansDebordement(x32, 100));
    EXPECT_EQ(x32, 2147483647);
    x32 = -2147483640;
    EXPECT_TRUE(TM::IncrementerSansDebordement(x32, -100));
    EXPECT_EQ(x32, -2147483646);

    // An infinite increment wins even over an infinite value.
    int16_t x = 32767;
    EXPECT_TRUE(TM::DebordeSurAjout(x, -32767));
    EXPECT_EQ(x, -32767);
    x = 10;
    EXPECT_FALSE(TM::DebordeSurAjout(x, 5));
    EXPECT_EQ(x, 15);
}

TEST(Mathematique, ProductsRoundingDivisionPrimes)
{
    EXPECT_EQ(TM::ProduitSansDebordement(65536, 65536), 2147483647);
    EXPECT_EQ(TM::ProduitSansDebordement(-65536, 65536), -2147483647);
    EXPECT_EQ(TM::ProduitSansDebordement(0, 5), 0);
    EXPECT_EQ(TM::ProduitSansDebordement(-3, 7), -21);
    // The lowest int32_t is written as a subtraction because 2147483648 alone does not fit in an
    // int. Its negation does not fit either, so the product saturates.
    EXPECT_EQ(TM::ProduitSansDebordement(-2147483647 - 1, -1), 2147483647);

    // 7 * 50 / 100 is 3.5, and the fraction is dropped toward zero for both signs.
    EXPECT_EQ(TM::PourcentageValeur(7, 50, 100), 3);
    EXPECT_EQ(TM::PourcentageValeur(-7, 50, 100), -3);
    // The product needs 64 bits before the division; the quotient, 4000000000, then saturates.
    EXPECT_EQ(TM::PourcentageValeur(2000000000, 2000000000, 1000000000), 2147483647);
    EXPECT_THROW(TM::PourcentageValeur(1, 1, 0), EZeroDivide);

    // Halves round upward, so -2.5 gives -2 and 2.5 gives 3. ArrondiParExces is a ceiling and
    // ArrondiParDefaut a floor, also below zero.
    const struct
    {
        double Reel;
        TypeArrondi Arrondi;
        int32_t Entier;
    } arrondis[] = {
        {-2.5, TypeArrondi::ArrondiAuPlusProche, -2},
        {2.5, TypeArrondi::ArrondiAuPlusProche, 3},
        {2.1, TypeArrondi::ArrondiParExces, 3},
        {-2.1, TypeArrondi::ArrondiParDefaut, -3},
        {-2.1, TypeArrondi::ArrondiParExces, -2},
        {1e12, TypeArrondi::ArrondiParDefaut, 2147483647},
        {-1e12, TypeArrondi::ArrondiParExces, -2147483647},
    };
    for (const auto& c : arrondis) {
        EXPECT_EQ(TM::ReelEnEntier(c.Reel, c.Arrondi), c.Entier) << c.Reel;
    }
    EXPECT_EQ(TM::PartieEntiere(std::nan("")), 0);
    EXPECT_EQ(TM::EntierEnReel(2147483647), HUGE_VAL);
    EXPECT_EQ(TM::EntierEnReel(-2147483647), -HUGE_VAL);
    EXPECT_EQ(TM::EntierEnReel(12), 12.0);

    // The quotient is rounded down, where the / operator would give -3. The remainder fits it: -4
    // * 2 + 1 = -7.
    EXPECT_EQ(TM::DivExact(-7, 2), -4);
    EXPECT_EQ(TM::DivExact(7, 2), 3);
    EXPECT_EQ(TM::DivExact(-8, 2), -4);
    int32_t div = 0, mod = 0;
    TM::DivModExact(-7, 2, div, mod);
    EXPECT_EQ(div, -4);
    EXPECT_EQ(mod, 1);
    EXPECT_THROW(TM::DivExact(1, 0), EDivByZero);
    EXPECT_THROW(TM::DivModExact(-2147483647 - 1, -1, div, mod), EIntOverflow);

    // 1 counts as prime here. For the largest value, a loop limit computed as a 32-bit square
    // would overflow.
    for (int32_t premier : {1, 2, 3, 5, 97, 2147483647}) {
        EXPECT_TRUE(TM::EstNombrePremier(premier)) << premier;
    }
    for (int32_t compose : {0, 9, 25, 4, 91, -3}) {
        EXPECT_FALSE(TM::EstNombrePremier(compose)) << compose;
    }

    uint8_t ensemble[3] = {0xFF, 0x01, 0x80};
    // 8 + 1 + 1 bits are set; the second argument is a number of bytes.
    EXPECT_EQ(TM::CompterElements(ensemble, 3), 10);
    EXPECT_EQ(TM::CompterElements(ensemble, 0), 0);
    int32_t a = 1, b = 2;
    TM::Permuter(a, b);
    EXPECT_EQ(a * 10 + b, 21);

    // The counter has wrapped: 5 - 4294967290 is 11 modulo 2^32, which is within 20. Below, a
    // delay of 0 answers true even after 90.
    EXPECT_TRUE(DansLeDelai(5, 4294967290u, 20));
    EXPECT_FALSE(DansLeDelai(100, 10, 20));
    EXPECT_TRUE(DansLeDelai(100, 10, 0));
    EXPECT_EQ(ReelVersSingle(0.1L), 0.1f);
    EXPECT_EQ(ReelVersDouble(0.1L), 0.1);
}

TEST(Mathematique, ChecksumCheckValues)
{
    const char* neuf = "123456789";
    EXPECT_EQ(TM::Crc16(neuf, 9), 0xBB3D);
    EXPECT_EQ(TM::Crc32(neuf, 9), 0x2DFD2D88u);
    // The same nine characters give another checksum as a QString than as bytes, so the two
    // overloads cannot stand in for each other.
    EXPECT_EQ(TM::Crc32(QStringLiteral("123456789")), 0xC58B273Au);
    EXPECT_EQ(TM::Crc32("", 0), 0u);
    EXPECT_EQ(TM::Crc16("", 0), 0);
    EXPECT_EQ(TM::Crc32(QString()), 0u);
}

} // namespace orv
