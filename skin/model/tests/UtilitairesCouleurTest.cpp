#include "skin/model/UtilitairesCouleur.h"

#include "platform/graphique/CouleursSysteme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace orv;

namespace {

struct CasHsl
{
    int32_t Couleur;
    double Teinte, Saturation, Luminance;
};

TEST(UtilitairesCouleur, RgbEtHslSelonLesCasConnus)
{
    const CasHsl cas[] = {
        {0x808080, 0, 0, 50},   // a grey has neither hue nor saturation
        {0x0000FF, 0, 100, 50}, // pure red (red is the low byte)
        {0x00FF00, 120, 100, 50}, {0xFF0000, 240, 100, 50}, {0xFFFFFF, 0, 0, 100}, {0x000000, 0, 0, 0},
    };
    for (const CasHsl& c : cas) {
        double h, s, l;
        TUtilitairesCouleur::RGBtoHSL(TColor(c.Couleur), h, s, l);
        EXPECT_EQ(h, c.Teinte) << std::hex << c.Couleur;
        EXPECT_EQ(s, c.Saturation) << std::hex << c.Couleur;
        EXPECT_EQ(l, c.Luminance) << std::hex << c.Couleur;
    }
    EXPECT_EQ(TUtilitairesCouleur::HSLtoRGB(0, 100, 50), TColor(0x0000FF));
    EXPECT_EQ(TUtilitairesCouleur::HSLtoRGB(240, 100, 50), TColor(0xFF0000));
}

TEST(UtilitairesCouleur, HsvVersRgbSelonLesCasConnus)
{
    EXPECT_EQ(TUtilitairesCouleur::HSVtoRGB(120, 100, 100), TColor(0x00FF00));
    // A hue of 360 is a hue of 0.
    EXPECT_EQ(TUtilitairesCouleur::HSVtoRGB(360, 100, 100), TColor(0x0000FF));
    // No saturation: a grey of the value; 50 % is 127.5, which rounds to the even 128.
    EXPECT_EQ(TUtilitairesCouleur::HSVtoRGB(200, 0, 50), TColor(0x808080));
    double h, s, v;
    TUtilitairesCouleur::RGBtoHSV(TColor(0x0080FF), h, s, v); // orange: red 255, green 128
    EXPECT_EQ(h, 30);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(v, 100);
}

TEST(UtilitairesCouleur, ArrondiAuPairLePlusProche)
{
    EXPECT_EQ(ArrondiPair(127.5f), 128);
    EXPECT_EQ(ArrondiPair(126.5f), 126);
    EXPECT_EQ(ArrondiPair(0.5f), 0);
    EXPECT_EQ(ArrondiPair(1.5f), 2);
    EXPECT_EQ(ArrondiPair(-0.5f), 0);
}

// Whole-number models lose a little; the way back must land within a few units per channel,
// over a grid that crosses every sector of the hue circle.
TEST(UtilitairesCouleur, AllerEtRetourSurUneGrille)
{
    int ecartHsv = 0, ecartHsl = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const TColor couleur(TUtilitairesCouleur::SetRGB(uint8_t(r), uint8_t(g), uint8_t(b)));
                double x, y, z;
                TUtilitairesCouleur::RGBtoHSV(couleur, x, y, z);
                const TypeCouleurRGB hsv = TUtilitairesCouleur::GetRGB(TUtilitairesCouleur::HSVtoRGB(x, y, z).Valeur);
                TUtilitairesCouleur::RGBtoHSL(couleur, x, y, z);
                const TypeCouleurRGB hsl = TUtilitairesCouleur::GetRGB(TUtilitairesCouleur::HSLtoRGB(x, y, z).Valeur);
                ecartHsv =
                    std::max({ecartHsv, std::abs(hsv.Rouge - r), std::abs(hsv.Vert - g), std::abs(hsv.Bleu - b)});
                ecartHsl =
                    std::max({ecartHsl, std::abs(hsl.Rouge - r), std::abs(hsl.Vert - g), std::abs(hsl.Bleu - b)});
                if (r == g && g == b) {
                    EXPECT_TRUE(TUtilitairesCouleur::EstUnNiveauDeGris(couleur));
                }
            }
    EXPECT_LE(ecartHsv, 4);
    EXPECT_LE(ecartHsl, 4);
}

TEST(UtilitairesCouleur, OctetsDUneCouleur)
{
    const TypeCouleurRGB c = TUtilitairesCouleur::GetRGB(0x00123456);
    EXPECT_EQ(c.Rouge, 0x56);
    EXPECT_EQ(c.Vert, 0x34);
    EXPECT_EQ(c.Bleu, 0x12);
    EXPECT_EQ(c.Reserved, 0);
    EXPECT_EQ(TUtilitairesCouleur::SetRGB(c), 0x00123456);
    EXPECT_TRUE(TUtilitairesCouleur::CouleursIdentique(c, TypeCouleurRGB{0x12, 0x34, 0x56, 0x99}));
}

TEST(UtilitairesCouleur, CouleurDominanteAEgaliteEstLaPremiereRencontreDepuisLeBas)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    // Red above, blue below, as many of each: the walk starts at the bottom row.
    EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(image), TColor(0xFF0000));
    image.setPixel(0, 3, qRgb(255, 0, 0));
    EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(image), TColor(0x0000FF));
    EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(QImage()), TColor(0));
}

TEST(UtilitairesCouleur, CouleurActivePrevientASonProprietaireAChaqueEcriture)
{
    int repeints = 0;
    TKXCouleurActive couleur([&repeints] { ++repeints; });
    EXPECT_EQ(couleur.GetCouleur(true), TColor(0));
    EXPECT_EQ(couleur.GetCouleur(false), TColor(0xB3B3B3));
    couleur.SetCouleurInactive(TColor(0xB3B3B3));
    couleur.SetCouleur(true, TColor(0x123456));
    EXPECT_EQ(repeints, 2);
    EXPECT_EQ(couleur.CouleurActive(), TColor(0x123456));
}

} // namespace

namespace orv_contraste {

using namespace orv;

TEST(UtilitairesCouleur, RapportDeContrasteEtCouleurLisible)
{
    EXPECT_NEAR(RapportContraste(TColor(0), TColor(0xFFFFFF)), 21.0, 1e-9);
    EXPECT_NEAR(RapportContraste(TColor(0x808080), TColor(0x808080)), 1.0, 1e-9);
    EXPECT_NEAR(RapportContraste(TColor(0xFFFFFF), TColor(0)), RapportContraste(TColor(0), TColor(0xFFFFFF)), 1e-12);
    // Pure red ($0000FF) on white: 4.0.
    EXPECT_NEAR(RapportContraste(TColor(0x0000FF), TColor(0xFFFFFF)), 4.0, 0.01);

    struct Cas
    {
        const char* Nom;
        TColor Voulue, Fond;
        std::initializer_list<TColor> Candidats;
        TColor Attendue;
    };
    const TColor blanc(0xFFFFFF), creme(0xE5FFFF), gris(0xC0C0C0), noir(0), sombre(0x203030);
    const Cas cas[] = {
        {"lisible, gardee", noir, blanc, {sombre}, noir},
        {"creme sur blanc, le premier candidat qui lit", creme, blanc, {gris, sombre, noir}, sombre},
        {"aucun ne lit, le meilleur", creme, blanc, {gris, TColor(0xD0D0D0)}, gris},
        {"sans candidat", creme, blanc, {}, creme},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(CouleurLisible(c.Voulue, c.Fond, 4.5, c.Candidats), c.Attendue);
    }
}

// A glyph drawn for dark bands: cream strokes and a darker olive mark inside, on a transparent
// ground.
TEST(UtilitairesCouleur, GlypheLisibleSelonSonFond)
{
    QImage glyphe(4, 1, QImage::Format_ARGB32);
    glyphe.setPixel(0, 0, qRgba(0, 0, 0, 0));
    glyphe.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xE5)); // cream
    glyphe.setPixel(2, 0, qRgb(0xC8, 0xC8, 0x6E)); // olive mark
    glyphe.setPixel(3, 0, qRgb(0xFF, 0xFF, 0xE5));
    const TColor blanc(0xFFFFFF), sombre(0x103030);
    const auto contraste = [](const QImage& AImage, int AX, TColor AFond) {
        const QColor c = AImage.pixelColor(AX, 0);
        return RapportContraste(DepuisQColor(c), AFond);
    };
    // On a dark band it reads already: unchanged.
    EXPECT_EQ(GlypheLisibleSurFond(glyphe, sombre, false, {TColor(0)}), glyphe);
    // On white its strokes take the ink, the mark stays apart from them, the ground stays clear.
    const QImage blancRepos = GlypheLisibleSurFond(glyphe, blanc, false, {TColor(0x1F3A3A), TColor(0)});
    EXPECT_EQ(qAlpha(blancRepos.pixel(0, 0)), 0);
    EXPECT_GE(contraste(blancRepos, 1, blanc), 3.0);
    EXPECT_LT(contraste(blancRepos, 2, blanc), contraste(blancRepos, 1, blanc));
    // Disabled: the resting glyph faded, still there.
    const QImage blancInactif = GlypheLisibleSurFond(glyphe, blanc, true, {TColor(0x1F3A3A), TColor(0)});
    EXPECT_LT(contraste(blancInactif, 1, blanc), contraste(blancRepos, 1, blanc));
    EXPECT_GT(contraste(blancInactif, 1, blanc), 1.2);
}

} // namespace orv_contraste
