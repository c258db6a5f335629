/*
 * Checks the drawing helpers for text, frames, hatching, colours and pictures by looking at what
 * they record, without a printer. The helpers draw into a display list, and the tests read back
 * its primitives, the state attached to them and the state left current afterwards. Text widths
 * depend on the font, so they are measured on the same list rather than written as constants.
 * Tests that draw several times empty the list in between, since primitives accumulate.
 */
#include "printing/DessinImp.h"

#include "printing/ConvertisseurUnitesImp.h"
#include "tests/support/Rendu.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace orv {
namespace {

class DessinImpTest : public ::testing::Test
{
protected:
    // The application is set up before fonts are measured, and a missing font fails here, so that
    // the test body does not run on wrong widths. The height of 50 pixels is the starting size the
    // expectations below count on.
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        FListe.SetHauteurPolice(50);
    }
    TListeAffichage FListe;
};

TEST_F(DessinImpTest, FittedFontSize)
{
    const int largeur = FListe.LargeurTexte(QStringLiteral("Texte"));
    const struct
    {
        TRectImp Rect;
        int Attendu;
    } cas[] = {
        {{0, 0, largeur + 10, 80}, 50}, // fits: the current height
        {{0, 0, largeur + 10, 30}, 30}, // fits once capped at the rectangle's height
        {{0, 0, 0, 80}, 0},             // empty
        {{10, 10, 5, 80}, 0},           // inverted
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TDessinImp::CalculerTaillePolice(FListe, c.Rect, QStringLiteral("Texte")), c.Attendu)
            << c.Rect.Left << "," << c.Rect.Right << "x" << c.Rect.Bottom;
    }
    // Too wide: shrunk until it fits, and the font is given back.
    const int h = TDessinImp::CalculerTaillePolice(FListe, {0, 0, largeur / 2, 80}, QStringLiteral("Texte"));
    EXPECT_LT(h, 50);
    EXPECT_GE(h, 20);
    FListe.SetHauteurPolice(h);
    EXPECT_LE(FListe.LargeurTexte(QStringLiteral("Texte")), largeur / 2);
}

TEST_F(DessinImpTest, TruncatedTextKeepsWhatFitsWithTheCutMarker)
{
    // Exactly wide enough for three letters and the marker: room for the marker is counted before
    // cutting, so ABC stays and D goes.
    const int largeur = FListe.LargeurTexte(QStringLiteral("ABC."));
    TDessinImp::EcrireTexte(FListe, {0, 0, largeur, 60}, QStringLiteral("ABCDEF"), TAlignment::taLeftJustify,
                            TAlignment::taLeftJustify, true, QStringLiteral("."));
    ASSERT_EQ(FListe.Primitives().size(), 1u);
    EXPECT_EQ(FListe.Primitives()[0].Texte, QStringLiteral("ABC."));
}

TEST_F(DessinImpTest, TextPlacementByAlignment)
{
    const QSize e = FListe.Mesurer(QStringLiteral("Ab"));
    const TRectImp r{100, 200, 500, 400};
    const struct
    {
        // One alignment type serves both axes: vertically, left stands for the top and right for
        // the bottom. Centred, the left edge is (100 + 500 - width) / 2 and the top (200 + 400 -
        // height) / 2, hence the 600 in the table.
        TAlignment H, V;
        QPoint Attendu;
    } cas[] = {
        {TAlignment::taLeftJustify, TAlignment::taLeftJustify, {100, 200}},
        {TAlignment::taRightJustify, TAlignment::taRightJustify, {500 - e.width(), 400 - e.height()}},
        {TAlignment::taCenter, TAlignment::taCenter, {(600 - e.width()) / 2, (600 - e.height()) / 2}},
    };
    for (const auto& c : cas) {
        FListe.Vider();
        TDessinImp::EcrireTexte(FListe, r, QStringLiteral("Ab"), c.H, c.V, false, QString());
        EXPECT_EQ(FListe.Primitives().at(0).Points[0], c.Attendu);
    }
}

TEST_F(DessinImpTest, VerticalAndSlantedTexts)
{
    // Vertical, fitted: the text's length is measured against the rectangle's height.
    const int longueur = FListe.LargeurTexte(QStringLiteral("Vertical"));
    TDessinImp::EcrireTexteVerticalAjuste(FListe, {0, 0, 200, longueur / 2}, QStringLiteral("Vertical"), 5,
                                          TAlignment::taLeftJustify, TAlignment::taRightJustify, false, QString());
    ASSERT_EQ(FListe.Primitives().size(), 1u);
    const TEtatCanvas& vertical = FListe.EtatDe(FListe.Primitives()[0]);
    // Angles are in tenths of a degree, so 900 is a quarter turn.
    EXPECT_EQ(vertical.Inclinaison, 900);
    // The rectangle is half as high as the text is long at 50, which puts the fitted size near 25.
    EXPECT_LT(vertical.Police.pixelSize(), 26);
    EXPECT_EQ(FListe.Primitives()[0].Points[0], QPoint(0, longueur / 2)); // from the bottom, reading upwards
    // The turn and the reduced size belong to the recorded text only; the list's current state
    // comes back, or later upright text would be turned as well.
    EXPECT_EQ(FListe.Etat.Inclinaison, 0);
    EXPECT_EQ(FListe.HauteurPolice(), 50);

    FListe.Vider();
    // The start is moved in from the bottom-left corner by half a text height on both axes.
    const int d = FListe.HauteurTexte(QStringLiteral("T")) / 2;
    TDessinImp::EcrireTexteAvecAngle(FListe, {100, 100, 500, 300}, QStringLiteral("Penché"), 45.01,
                                     TAlignment::taLeftJustify);
    // 45.01 degrees are 450.1 tenths, which go up to 451; EcrireTexteIncline rounds instead, so
    // the two are not interchangeable.
    EXPECT_EQ(FListe.EtatDe(FListe.Primitives()[0]).Inclinaison, 451); // ceiling of the tenths
    EXPECT_EQ(FListe.Primitives()[0].Points[0], QPoint(100 + d, 300 - d));
}

TEST_F(DessinImpTest, SlantedTextFromTheBottomLeftOptionallyOverItsClearedRectangle)
{
    FListe.Etat.Pinceau = Qt::yellow;
    TDessinImp::EcrireTexteIncline(FListe, {100, 100, 500, 300}, QStringLiteral("Incliné"), 30.05, false);
    ASSERT_EQ(FListe.Primitives().size(), 1u);
    EXPECT_EQ(FListe.EtatDe(FListe.Primitives()[0]).Inclinaison, 300); // tenths rounded half to even
    EXPECT_EQ(FListe.Primitives()[0].Points[0], QPoint(100, 300));

    FListe.Vider();
    TDessinImp::EcrireTexteIncline(FListe, {100, 100, 500, 300}, QStringLiteral("Incliné"), -12.5, true);
    // The fill has to come first in the list, since replaying it after the text would cover the
    // text.
    ASSERT_EQ(FListe.Primitives().size(), 2u);
    EXPECT_EQ(FListe.Primitives()[0].Type, TypePrimitive::Remplir);
    EXPECT_EQ(FListe.Primitives()[0].Rect(), QRect(100, 100, 400, 200));
    EXPECT_EQ(FListe.Primitives()[1].Points[0], QPoint(100, 250));
    EXPECT_EQ(FListe.EtatDe(FListe.Primitives()[1]).Inclinaison, -125);
    EXPECT_EQ(FListe.Etat.Inclinaison, 0);

    const TEtatCanvas incline = TDessinImp::CreerPoliceInclinee(FListe.Etat, 450);
    EXPECT_EQ(incline.Inclinaison, 450);
    EXPECT_EQ(incline.Police, FListe.Etat.Police);
}

TEST_F(DessinImpTest, AFontSizeForATurnedTextFitsItsHeight)
{
    const QString texte = QStringLiteral("Texte assez long");
    const int largeur = FListe.LargeurTexte(texte);
    struct TCas
    {
        TRectImp Rect;
        double Angle;
    };
    for (const TCas& c : {TCas{{0, 0, largeur + 20, 200}, 0}, TCas{{0, 0, largeur + 20, 200}, 30},
                          TCas{{0, 0, largeur + 20, 200}, 90}, TCas{{0, 0, largeur / 3, 60}, 45}}) {
        const int h = TDessinImp::CalculerTaillePoliceAvecAngle(FListe, c.Rect, texte, c.Angle);
        // Sizes come back negated, with 0 kept for an empty rectangle. Stopping here keeps the
        // next steps from setting a zero height and dividing by a zero width. Because of the sign,
        // the greater result is the smaller font, which is how the comparison of 60 and 10 degrees
        // further down reads.
        ASSERT_LT(h, 0);
        EXPECT_EQ(FListe.HauteurPolice(), 50) << "font given back";
        FListe.SetHauteurPolice(-h);
        const QSize e = FListe.Mesurer(texte);
        // Height of a w × h box turned by the angle: hypot(w, h) is its diagonal and atan(h / w)
        // the diagonal's own slope. For w = 400 and h = 50 at 30 degrees, that is a slope of 7.1 +
        // 30 degrees and a diagonal of 403, so about 243.
        const double d = std::sin(std::atan(double(e.height()) / e.width()) + c.Angle * std::numbers::pi / 180) *
                         std::hypot(e.width(), e.height());
        EXPECT_LE(std::lround(d), c.Rect.Hauteur()) << c.Angle;
        EXPECT_LE(e.width(), c.Rect.Largeur()) << c.Angle;
        // The next case, and the -50 expected after the loop, start from this height.
        FListe.SetHauteurPolice(50);
    }
    // Upright, the turned height is the text's own: the plain fitted size.
    EXPECT_EQ(TDessinImp::CalculerTaillePoliceAvecAngle(FListe, {0, 0, largeur + 20, 200}, texte, 0), -50);
    // Steeper turns need smaller fonts.
    EXPECT_GT(TDessinImp::CalculerTaillePoliceAvecAngle(FListe, {0, 0, largeur + 20, 200}, texte, 60),
              TDessinImp::CalculerTaillePoliceAvecAngle(FListe, {0, 0, largeur + 20, 200}, texte, 10));
    EXPECT_EQ(TDessinImp::CalculerTaillePoliceAvecAngle(FListe, {0, 0, 0, 200}, texte, 30), 0);
}

TEST_F(DessinImpTest, BreakingText)
{
    const int troisLettres = FListe.LargeurTexte(QStringLiteral("ABC"));
    QStringList lignes;
    // A single word wider than the line: cut inside it, each line as long as fits.
    EXPECT_TRUE(
        TDessinImp::DecomposerTexte(FListe, QStringLiteral("ABCABCABCA"), troisLettres, QStringLiteral(" "), lignes));
    EXPECT_EQ(lignes, QStringList({"ABC", "ABC", "ABC", "A"}));

    lignes.clear();
    const int deuxMots = FListe.LargeurTexte(QStringLiteral("un deux"));
    EXPECT_TRUE(TDessinImp::DecomposerTexte(FListe, QStringLiteral("  un deux trois quatre "), deuxMots,
                                            QStringLiteral(" "), lignes));
    // Leading and trailing separators vanish, and a text exactly as wide as the line still fits.
    EXPECT_EQ(lignes, QStringList({"un deux", "trois", "quatre"}));

    lignes.clear();
    EXPECT_TRUE(TDessinImp::DecomposerTexte(FListe, QStringLiteral("   "), 100, QStringLiteral(" "), lignes));
    // Blank text gives one empty line, not an empty list.
    EXPECT_EQ(lignes, QStringList({QString()}));

    lignes.clear();
    EXPECT_TRUE(TDessinImp::DecomposerTexteAvecRetourChariot(FListe, QStringLiteral("un\r\ndeux"), deuxMots,
                                                             QStringLiteral(" "), lignes));
    // Both words would fit on one line of this width, so it is the carriage return and line feed
    // pair that separates them, counted as a single break.
    EXPECT_EQ(lignes, QStringList({"un", "deux"}));
}

TEST_F(DessinImpTest, MultiLineTextInARectangleLowerThanALineWritesNothing)
{
    // The width of 1000 is ample; it is the height of 40, under the 50-pixel font, that makes the
    // call refuse.
    EXPECT_FALSE(TDessinImp::EcrireTexteMultiligne(FListe, {0, 0, 1000, 40}, QStringLiteral("un deux"),
                                                   TAlignment::taLeftJustify, TAlignment::taLeftJustify, 2,
                                                   QStringLiteral(" "), QStringLiteral(".")));
    EXPECT_TRUE(FListe.EstVide());

    const int largeur =
        std::max(FListe.LargeurTexte(QStringLiteral("deux")), FListe.LargeurTexte(QStringLiteral("trois")));
    EXPECT_TRUE(TDessinImp::EcrireTexteMultiligne(FListe, {0, 0, largeur, 200}, QStringLiteral("un deux trois"),
                                                  TAlignment::taLeftJustify, TAlignment::taLeftJustify, 0,
                                                  QStringLiteral(" "), QStringLiteral(".")));
    ASSERT_EQ(FListe.Primitives().size(), 3u);
    EXPECT_EQ(FListe.Primitives()[2].Texte, QStringLiteral("trois"));
}

TEST_F(DessinImpTest, PaletteAndTextOnBackground)
{
    const struct
    {
        // Colours carry blue in the high byte, so 0xFF0000 is blue. Index 13 gives the colour of 1
        // and index -12 that of 0, twelve steps away, while -1 falls to white.
        int Indice;
        int32_t Attendu;
    } cas[] = {{0, 0xF0CAA6}, {1, 0xFF0000}, {13, 0xFF0000}, {11, 0xFF00FF}, {-1, 0xFFFFFF}, {-12, 0xF0CAA6}};
    for (const auto& c : cas) {
        EXPECT_EQ(TDessinImp::GetCouleurPalette(c.Indice), c.Attendu) << c.Indice;
    }
    EXPECT_EQ(TDessinImp::CouleurTexteSurFond(0xFFFFFF), 0);
    EXPECT_EQ(TDessinImp::CouleurTexteSurFond(0x800000), 0xFFFFFF); // dark blue
}

TEST_F(DessinImpTest, RectangleReductions)
{
    // The side is the shorter one, 50, centred on the longer: (100 - 50) / 2 = 25.
    EXPECT_EQ(TDessinImp::ReductionCarre({0, 0, 100, 50}, 1), (TRectImp{25, 0, 75, 50}));
    // Half of 100 × 50 is 50 × 25 around the same centre, from 12.5 to 37.5 vertically; halves go
    // to even, 12 and 38.
    EXPECT_EQ(TDessinImp::ReduireRect({0, 0, 100, 50}, 0.5), (TRectImp{25, 12, 75, 38})); // 12.5 → 12
    // A negative factor collapses the rectangle onto its bottom-right corner.
    EXPECT_EQ(TDessinImp::ReduireRect({0, 0, 100, 50}, -1), (TRectImp{100, 50, 100, 50}));
}

TEST_F(DessinImpTest, FramesDrawOnlyTheAskedSidesInOrder)
{
    TDessinImp::EncadrerRect(FListe, {0, 0, 10, 20}, impTraitBas | impTraitHaut);
    ASSERT_EQ(FListe.Primitives().size(), 2u);
    EXPECT_EQ(FListe.Primitives()[0].Points, QPolygon({QPoint(0, 0), QPoint(10, 0)}));
    EXPECT_EQ(FListe.Primitives()[1].Points, QPolygon({QPoint(10, 20), QPoint(0, 20)}));
    FListe.Vider();
    TDessinImp::EncadrerRect(FListe, {0, 0, 10, 20}, impTraitCadre | impTraitHaut);
    // The frame already includes the top side, which is not drawn twice.
    EXPECT_EQ(FListe.Primitives().size(), 4u);
}

TEST_F(DessinImpTest, HatchingStepsAndTheSpacingBelowOneIsClamped)
{
    // A 10 × 10 square, one-line strokes every 5 pixels: abscissae 0, 5, 10, 15 below 20.
    TDessinImp::TracerHachureRect(FListe, {0, 0, 10, 10}, 5, 0, 1, 0);
    ASSERT_EQ(FListe.Primitives().size(), 4u);
    // A stroke falls from the top edge down to the left at 45 degrees, clipped to the square: from
    // abscissa 5 it ends at (0, 5), and the one from 15 enters on the right edge at (10, 5).
    EXPECT_EQ(FListe.Primitives()[1].Points, QPolygon({QPoint(5, 0), QPoint(0, 5)}));
    EXPECT_EQ(FListe.Primitives()[3].Points, QPolygon({QPoint(10, 5), QPoint(5, 10)}));
    EXPECT_EQ(FListe.Etat.Crayon, QColor(Qt::black)); // the pen is given back

    // Used as they are, steps of 0 or -3 would never reach the bound of 20. Taken as 1, they give
    // abscissae 0 to 19.
    for (const int espacement : {0, -3}) {
        FListe.Vider();
        TDessinImp::TracerHachureRect(FListe, {0, 0, 10, 10}, espacement, 0, 1, 0);
        EXPECT_EQ(FListe.Primitives().size(), 20u) << espacement; // one line per pixel, and it ends
    }
}

TEST_F(DessinImpTest, FontFixedInPointsThroughTheCurrentConverter)
{
    EXPECT_THROW(TDessinImp::FixerPolice(FListe, QStringLiteral("Arial"), 8), EAucunConvertisseurUnites);
    const TConvertisseurCourant courant(std::make_unique<TConvertisseurUnitesImp>(QSize(600, 600), QSize(96, 96)));
    TDessinImp::FixerPolice(FListe, QStringLiteral("Arial"), 12);
    // 12 points at 600 dpi: 12 × 600 / 72 = 100 pixels.
    EXPECT_EQ(FListe.HauteurPolice(), 100);
}

TEST_F(DessinImpTest, PicturesFitKeepingTheirProportionsAndTurnGrey)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    // The 2:1 picture fills the width and gets a height of 50, centred from 25 to 75; in the
    // flatter rectangle below, the height of 20 limits it to a width of 40, pushed to the right.
    EXPECT_EQ(TDessinImp::GetRectangleLimiteImage({0, 0, 100, 100}, image, TAlignment::taLeftJustify),
              (TRectImp{0, 25, 100, 75}));
    EXPECT_EQ(TDessinImp::GetRectangleLimiteImage({0, 0, 100, 20}, image, TAlignment::taRightJustify),
              (TRectImp{60, 0, 100, 20}));
    TDessinImp::DessinerImageSurCanvas(FListe, {0, 0, 20, 10}, image, true);
    ASSERT_EQ(FListe.Primitives().size(), 1u);
    QImage rendu(20, 10, QImage::Format_RGB32);
    rendu.fill(Qt::white);
    {
        // The painter's scope ends the painting before a pixel is read.
        QPainter painter(&rendu);
        FListe.Rejouer(painter);
    }
    EXPECT_EQ(rendu.pixelColor(5, 5), QColor(76, 76, 76)); // 0.3 × 255 = 76.5, halves to even
}

} // namespace
} // namespace orv
