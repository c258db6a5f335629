/*
 * Checks the conversions between printer pixels, screen pixels and physical lengths, the rounding
 * they rest on, and the lifetime of the converter in force. Expected numbers follow from the
 * resolutions given to the constructor, printer first and screen second. The last test goes
 * through the scoped holder instead: free-standing access works only while a holder lives, and a
 * nested holder hides the outer one until it ends.
 */
#include "printing/ConvertisseurUnitesImp.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ConvertisseurUnitesImpTest, ConversionsAt600And96Dpi)
{
    const TConvertisseurUnitesImp c(QSize(600, 600), QSize(96, 96));
    EXPECT_DOUBLE_EQ(c.PixelsEnMillimetresX(600), 254.0); // tenths of a millimetre
    EXPECT_EQ(c.CentimetresEnPixelsX(2.54), 600);
    // 600 / 2.54 = 236.22 pixels, rounded down, whereas the 8 picas below give 8 × 600 / 72 =
    // 66.67, rounded up to 67.
    EXPECT_EQ(c.CentimetresEnPixelsY(1), 236);
    EXPECT_EQ(c.InchesEnPixelsX(0.5), 300);
    EXPECT_EQ(c.PicasEnPixelsY(72), 600);
    EXPECT_EQ(c.PicasEnPixelsY(8), 67);
    EXPECT_DOUBLE_EQ(c.PixelsYEnPicas(600), 72.0);
    EXPECT_EQ(c.PixelsEnPixelsEcranX(625), 100);
    EXPECT_EQ(c.PixelsEcranEnPixelsX(1), 6);                  // floor of 6.25
    EXPECT_EQ(c.MillimetresEnPixelsEcranX(210), 794);         // A4 width at 96 dpi
    EXPECT_NEAR(c.PixelsEcranXEnMillimetres(96), 25.4, 1e-9); // here whole millimetres
}

TEST(ConvertisseurUnitesImpTest, HalvesRoundToEven)
{
    const struct
    {
        double Valeur;
        int Attendu;
    } cas[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3}};
    for (const auto& c : cas) {
        EXPECT_EQ(Arrondir(c.Valeur), c.Attendu) << c.Valeur;
    }
    // 0.5 inch at 1 pixel per inch: a half, to even.
    const TConvertisseurUnitesImp c(QSize(1, 3), QSize(1, 1));
    EXPECT_EQ(c.InchesEnPixelsX(2.5), 2);
    EXPECT_EQ(c.InchesEnPixelsY(0.5), 2); // 1.5 → 2
}

TEST(ConvertisseurUnitesImpTest, TheCurrentConverterLivesOnlyAsLongAsItsHolder)
{
    EXPECT_FALSE(ConvertisseurUnitesImpPresent());
    EXPECT_THROW(ConvertisseurUnitesImp(), EAucunConvertisseurUnites);
    try {
        const TConvertisseurCourant courant(std::make_unique<TConvertisseurUnitesImp>(QSize(600, 600), QSize(96, 96)));
        EXPECT_EQ(ConvertisseurUnitesImp().PicasEnPixelsY(72), 600);
        {
            const TConvertisseurCourant interieur(
                std::make_unique<TConvertisseurUnitesImp>(QSize(300, 300), QSize(96, 96)));
            EXPECT_EQ(ConvertisseurUnitesImp().PicasEnPixelsY(72), 300);
        }
        // The end of the inner holder puts the outer converter back, so 72 picas are 600 pixels
        // again and not 300.
        EXPECT_EQ(ConvertisseurUnitesImp().PicasEnPixelsY(72), 600);
        throw EAbort();
    } catch (const EAbort&) {
    }
    // A generation that failed left no converter behind.
    EXPECT_FALSE(ConvertisseurUnitesImpPresent());
}

} // namespace
} // namespace orv
