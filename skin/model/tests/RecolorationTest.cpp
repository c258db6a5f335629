/*
 * Checks how images are recoloured when one colour set replaces another, first pixel by pixel and
 * then through the skin's store of images. The pixel tests give colour pairs to a
 * TBitmapChangeColor and run one-pixel images through it. The store tests file drawn images in a
 * TKXbsSkinData, apply sets and compare the result with a fresh drawing. Order matters there: the
 * first set applied is the reference and changes nothing, so recolouring shows only from a
 * different second set on. The last test turns to the skin's fonts and the range of their index.
 */
#include "skin/model/BitmapChangeColor.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Recolours a 1 x 1 image and returns its pixel, fourth byte included. ChangeImage must report
// true even when the colour stays as it was, as for grey.
QRgb PixelRecolore(QRgb APixel, TBitmapChangeColor& ARecoloration)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, APixel);
    EXPECT_TRUE(ARecoloration.ChangeImage(image));
    return image.pixel(0, 0);
}

TEST(Recoloration, ReglesParPixel)
{
    TBitmapChangeColor r;
    // TColor has blue in the high byte and red in the low one, the reverse of QRgb:
    // TColor(0x1C8C89) is qRgb(0x89, 0x8C, 0x1C) below.
    r.AjouterCouleursEnCorrespondance(TColor(0x1C8C89), TColor(0x2525CC)); // Olive dark to Fraise dark
    r.AjouterCouleursEnCorrespondance(TColor(0x66CCC9), TColor(0x000000)); // black targets are not kept
    struct Cas
    {
        const char* Nom;
        QRgb Pixel;
        bool Change;
    };
    const Cas cas[] = {
        {"transparent colour, whatever its fourth byte", qRgba(255, 0, 255, 0x80), false},
        {"grey", qRgb(0x80, 0x80, 0x80), false},
        {"white", qRgb(255, 255, 255), false},
        {"black", qRgb(0, 0, 0), false},
        {"paired colour", qRgb(0x89, 0x8C, 0x1C), true},
        {"other colour", qRgb(0x10, 0x90, 0x40), true},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(PixelRecolore(c.Pixel, r) != c.Pixel, c.Change) << c.Nom;
    }
    // A pair maps its colour exactly, whatever the curves say.
    EXPECT_EQ(PixelRecolore(qRgb(0x89, 0x8C, 0x1C), r), qRgb(0xCC, 0x25, 0x25));
    // The colour paired with black follows the curves instead.
    EXPECT_NE(PixelRecolore(qRgb(0xC9, 0xCC, 0x66), r), qRgb(0, 0, 0));

    TBitmapChangeColor seulement;
    seulement.AjouterCouleursEnCorrespondance(TColor(0x1C8C89), TColor(0x2525CC));
    seulement.SetChangeSeulementCouleursDuJeuDeCouleur(true);
    EXPECT_EQ(PixelRecolore(qRgb(0x10, 0x90, 0x40), seulement), qRgb(0x10, 0x90, 0x40));
    // Greys are skipped until this is turned off; then a paired grey maps as exactly as another
    // pair.
    seulement.SetIgnoreNiveauxGris(false);
    seulement.AjouterCouleursEnCorrespondance(TColor(0x808080), TColor(0x2525CC));
    EXPECT_EQ(PixelRecolore(qRgb(0x80, 0x80, 0x80), seulement), qRgb(0xCC, 0x25, 0x25));
}

TEST(Recoloration, ImageVideRefusee)
{
    TBitmapChangeColor r;
    r.AjouterCouleursEnCorrespondance(TColor(0x1C8C89), TColor(0x2525CC));
    QImage vide;
    EXPECT_FALSE(r.ChangeImage(vide));
    EXPECT_TRUE(vide.isNull());
    QImage largeurNulle(0, 4, QImage::Format_RGB32);
    EXPECT_FALSE(r.ChangeImage(largeurNulle));
}

// An unknown name fails the test without stopping it and gives back an empty set.
TJeuxCouleurs JeuRecoloration(const QString& ANom)
{
    for (const TJeuxCouleurs& jeu : JeuxCouleursIntegres())
        if (jeu.Nom == ANom)
            return jeu;
    ADD_FAILURE() << ANom.toStdString();
    return {};
}

// The test framework runs SetUpTestSuite once, before the first test of the suite, so this call
// precedes the drawing done in the tests.
class SkinDataRecoloration : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ApplicationGuiEssai(); }
};

TEST_F(SkinDataRecoloration, PremierJeuPuisUnAutrePuisLePremierRendLesPixelsExacts)
{
    TKXbsSkinData skin;
    const QStringList noms = NomsImagesRessources();
    for (const QString& nom : noms)
        skin.AjouterImage(DessinerImageRessource(nom), nom, false, nullptr);
    const TJeuxCouleurs olive = JeuCouleursOlive();
    skin.SetSkinJeuxCouleurs(olive);
    for (const QString& nom : noms) {
        // Olive is the first set, so nothing may change yet. A mismatch ends the test, since the
        // comparisons below build on this state.
        ASSERT_EQ(skin.GetPngParNom(nom), DessinerImageRessource(nom)) << nom.toStdString();
    }

    for (const QString& autre : {QStringLiteral("Fraise"), QStringLiteral("Souris")}) {
        skin.SetSkinJeuxCouleurs(JeuRecoloration(autre));
        int changees = 0;
        // Each image has to differ from its drawing; one that the recolouring passed over leaves
        // the count below noms.size().
        for (const QString& nom : noms)
            changees += skin.GetPngParNom(nom) != DessinerImageRessource(nom);
        EXPECT_EQ(changees, noms.size()) << autre.toStdString();
        EXPECT_EQ(skin.SkinJeuxCouleurs().Nom, autre);
    }
    // Back on the reference set the pixels must match exactly, so rounding from the passes through
    // Fraise and Souris must not add up.
    skin.SetSkinJeuxCouleurs(olive);
    for (const QString& nom : noms) {
        EXPECT_EQ(skin.GetPngParNom(nom), DessinerImageRessource(nom)) << nom.toStdString();
    }
}

TEST_F(SkinDataRecoloration, LesCouleursDuJeuDeviennentCellesDeLaCible)
{
    TKXbsSkinData skin;
    skin.AjouterImage(DessinerImageRessource(QStringLiteral("Corbeille")), QStringLiteral("Corbeille"), false, nullptr);
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs fraise = JeuRecoloration(QStringLiteral("Fraise"));
    skin.SetSkinJeuxCouleurs(fraise);
    const QImage image = skin.GetPngParNom(QStringLiteral("Corbeille"));
    const QImage origine = DessinerImageRessource(QStringLiteral("Corbeille"));
    // The mask drops the fourth byte, so the comparison rests on red, green and blue alone.
    const QRgb oliveFoncee = qRgb(0x89, 0x8C, 0x1C) & 0xFFFFFF;
    int vues = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if ((origine.pixel(x, y) & 0xFFFFFF) == oliveFoncee) {
                ++vues;
                EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, qRgb(0xCC, 0x25, 0x25) & 0xFFFFFF);
            } else if ((origine.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) {
                EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, 0xFF00FFu);
            }
        }
    // Without a single dark olive pixel, the loop would pass without having checked the pair.
    EXPECT_GT(vues, 0);
}

TEST_F(SkinDataRecoloration, ImagesDuSkinMasquesJamaisRecolorees)
{
    TKXbsSkinData skin;
    const QImage dessin = DessinerImageRessource(QStringLiteral("crayon"));
    // The same drawing is filed three times, so only the name can make the difference: btn_Mask
    // and ci_bouton keep their pixels, bouton changes.
    skin.AjouterImageSkin(dessin, QStringLiteral("btn_Mask"));
    skin.AjouterImageSkin(dessin, QStringLiteral("ci_bouton"));
    skin.AjouterImageSkin(dessin, QStringLiteral("bouton"));
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    skin.SetSkinJeuxCouleurs(JeuRecoloration(QStringLiteral("Azur")));
    EXPECT_EQ(skin.ImagesSkin()[0], dessin);
    EXPECT_EQ(skin.ImagesSkin()[1], dessin);
    EXPECT_NE(skin.ImagesSkin()[2], dessin);
}

TEST_F(SkinDataRecoloration, ImageRecoloreeDeSuiteAvantToutJeuResteDessinee)
{
    // No set applied yet: there is nothing to recolour towards.
    TKXbsSkinData skin;
    const QImage dessin = DessinerImageRessource(QStringLiteral("BtnCoursNonPlaces"));
    skin.AjouterImage(dessin, QStringLiteral("BtnCoursNonPlaces"), true, nullptr);
    EXPECT_EQ(skin.GetPngParNom(QStringLiteral("BtnCoursNonPlaces")), dessin);
    EXPECT_TRUE(skin.GetPngParNom(QStringLiteral("Absente")).isNull());
    // Filed after the first set, recoloured at once into it (from the reference set: no change).
    skin.SetSkinJeuxCouleurs(JeuRecoloration(QStringLiteral("Olive")));
    skin.AjouterImage(dessin, QStringLiteral("Tard"), true, nullptr);
    EXPECT_EQ(skin.GetPngParNom(QStringLiteral("Tard")), dessin);
}

TEST_F(SkinDataRecoloration, PolicesBornees)
{
    TKXbsSkinData skin;
    EXPECT_EQ(skin.NombrePolices(), 7);
    EXPECT_TRUE(skin.GetPolice(3).Police.bold());
    EXPECT_EQ(skin.GetPolice(3).Couleur, TColor(0xFFFFFF));
    EXPECT_FALSE(skin.GetPolice(0).Police.bold());
    // The seven fonts have indexes 0 to 6. Asking for 7, just past the end, adds one. With 8
    // fonts, 9 skips an index and throws, as does -1, and neither changes the count.
    skin.GetPolice(7);
    EXPECT_EQ(skin.NombrePolices(), 8);
    EXPECT_THROW(skin.GetPolice(9), EListError);
    EXPECT_THROW(skin.GetPolice(-1), EListError);
    EXPECT_EQ(skin.NombrePolices(), 8);
}

} // namespace
