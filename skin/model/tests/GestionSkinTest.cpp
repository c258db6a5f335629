/*
 * Checks the manager that ties skins to colour sets: finding a set by index or name, giving each
 * skin its set, and reading back the pictures and menu colours that follow from it. The pictures
 * are drawn in the olive set's colours, and a skin's set replaces these, so many checks compare a
 * skin's picture with the plain drawing. The last two tests leave the fixture to cover the global
 * registration and a second manager with fewer skins.
 */
#include "skin/model/ImagesRessources.h"
#include "skin/model/ImplGestionSkinOV.h"
#include "skin/model/KXConstantes.h"

#include "foundation/DictionnaireExtensions.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// GoogleTest builds a new fixture for each test, so a set given to a skin in one test does not
// reach the next through this manager. FObjet and FGestion point to the same object: the tests go
// through the interface, and FObjet serves for the call made on the class itself.
class GestionSkinControleur : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite; the tests outside the fixture have to make
    // this call themselves.
    static void SetUpTestSuite() { ApplicationGuiEssai(); }
    void SetUp() override
    {
        FObjet = Creer<TGestionSkinOV>();
        FGestion = Ref<IGestionSkin>(static_cast<IGestionSkin*>(FObjet));
    }

    TGestionSkinOV* FObjet = nullptr;
    Ref<IGestionSkin> FGestion;
};

TEST_F(GestionSkinControleur, VingtEtUnJeuxDansLOrdreFrancais)
{
    // The position in this list is the index callers pass: Olive is 16, Souris 18. The names go
    // through fromUtf8 because of the accent in "Givré".
    const char* const ordre[] = {"Amande",  "Ardoise",  "Azur",   "Banquise", "Bleuet", "Bonbon",    "Caramel",
                                 "Chamois", "Chocolat", "Fraise", "Givré",    "Iris",   "Mandarine", "Mauve",
                                 "Menthe",  "Noisette", "Olive",  "Prairie",  "Souris", "Tomette",   "Violette"};
    ASSERT_EQ(FGestion->GetNbJeuxCouleurs(), 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(FGestion->GetNomJeuxCouleurs(i), QString::fromUtf8(ordre[i])) << i;
    }
    // Valid indices are 0 to 20; outside them the name is empty and nothing is thrown, unlike
    // GetSkinData.
    EXPECT_EQ(FGestion->GetNomJeuxCouleurs(21), QString());
    EXPECT_EQ(FGestion->GetNomJeuxCouleurs(-1), QString());
}

TEST_F(GestionSkinControleur, IndicesHorsListeDonnentLeGris)
{
    // 21 is the first index past the end. The fallback is a complete set, the grey one, whose name
    // is "Souris".
    for (int indice : {21, 99, -1, -1000}) {
        TJeuxCouleurs jeu;
        FGestion->GetJeuxCouleursParIndice(indice, jeu);
        EXPECT_EQ(jeu.Nom, QStringLiteral("Souris")) << indice;
        EXPECT_EQ(jeu.CouleurSombre, TColor(0x4D4D4D)) << indice;
    }
    TJeuxCouleurs jeu;
    FGestion->GetJeuxCouleursParIndice(16, jeu);
    EXPECT_EQ(jeu, JeuCouleursOlive());
}

TEST_F(GestionSkinControleur, RechercheParNomSansCasse)
{
    TJeuxCouleurs jeu;
    ASSERT_TRUE(FGestion->ChercherJeuxCouleurs(QStringLiteral("banquise"), jeu));
    EXPECT_EQ(jeu.Nom, QStringLiteral("Banquise"));
    // A TColor keeps red in its low byte: this one is red 0x02, green 0x79, blue 0xB0.
    EXPECT_EQ(jeu.CouleurSombre, TColor(0xB07902));
    // Ignoring case also holds for the accented letter. The whole name must match: "Bleu" does not
    // find "Bleuet".
    EXPECT_TRUE(FGestion->ChercherJeuxCouleurs(QStringLiteral("GIVRÉ"), jeu));
    EXPECT_FALSE(FGestion->ChercherJeuxCouleurs(QStringLiteral("Bleu"), jeu));
}

TEST_F(GestionSkinControleur, SkinsDuControleur)
{
    EXPECT_NE(FGestion->GetSkinData(0), nullptr);
    EXPECT_NE(FGestion->GetSkinData(1), nullptr);
    // Indices 2 and 3 are in range but have no skin, so callers must test for null; 5 and -1 are
    // out of range and throw.
    EXPECT_EQ(FGestion->GetSkinData(2), nullptr);
    EXPECT_EQ(FGestion->GetSkinData(3), nullptr);
    EXPECT_NE(FGestion->GetSkinData(4), nullptr);
    EXPECT_THROW(FGestion->GetSkinData(5), EListError);
    EXPECT_THROW(FGestion->GetSkinData(-1), EListError);
    EXPECT_EQ(FGestion->GetSkinDataCourant(), FGestion->GetSkinData(1));

    const TKXbsSkinData& skin0 = *FGestion->GetSkinData(0);
    EXPECT_FALSE(skin0.GetPngParNom(QStringLiteral("DeployerPourLigne")).isNull());
    EXPECT_TRUE(skin0.GetPngParNom(QStringLiteral("DeployerPourListe")).isNull());
    // Each skin: its pictures, then the ten of the title bands; all in the reference set.
    EXPECT_EQ(skin0.NomsImages().size(), 45 + 10);
    EXPECT_EQ(FGestion->GetSkinData(1)->NomsImages().size(), 34 + 10);
    const QStringList noms4 = FGestion->GetSkinData(4)->NomsImages();
    ASSERT_EQ(noms4.size(), 41 + 10);
    // The skin's own 41 pictures hold positions 0 to 40, so this is the last of them, just before
    // the title bands.
    EXPECT_EQ(noms4[40], QStringLiteral("PassageAuSuivant"));
    EXPECT_EQ(FGestion->GetSkinData(4)->SkinJeuxCouleurs(), JeuCouleursOlive());
}

TEST_F(GestionSkinControleur, ChaqueImageNommeeEstDessineeEnOlive)
{
    // Recolouring swaps the olive colours for those of another set, so a picture containing none
    // of them would look the same whatever the skin's set.
    const TJeuxCouleurs o = JeuCouleursOlive();
    QSet<QRgb> olive;
    for (TColor c : {o.CouleurLight, o.CouleurLegere, o.CouleurLegere2, o.CouleurClaire, o.CouleurMoyen1,
                     o.CouleurMoyen2, o.CouleurFoncee, o.CouleurSombre}) {
        const uint32_t v = uint32_t(c.Valeur);
        // Converts from red in the low byte to Qt's order. qRgb sets alpha to 255, so only fully
        // opaque pixels can match.
        olive.insert(qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int(v >> 16)));
    }
    // Skins 2 and 3 are left out because GetSkinData gives null for them.
    for (int skin : {0, 1, 4})
        for (const QString& nom : FGestion->GetSkinData(skin)->NomsImages()) {
            const QImage image = FGestion->GetImageSkin(nom, skin);
            ASSERT_GE(image.height(), TailleImageRessource) << nom.toStdString();
            QSet<QRgb> couleurs;
            bool enOlive = false;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    couleurs.insert(image.pixel(x, y));
                    enOlive |= olive.contains(image.pixel(x, y));
                }
            EXPECT_GE(couleurs.size(), 2) << nom.toStdString();
            EXPECT_TRUE(enOlive) << nom.toStdString();
        }
}

TEST_F(GestionSkinControleur, JeuxParSkin)
{
    const TJeuxCouleurs gris = JeuCouleursGris();
    TJeuxCouleurs banquise;
    ASSERT_TRUE(FGestion->ChercherJeuxCouleurs(QStringLiteral("Banquise"), banquise));
    FGestion->SetJeuxCouleurs(0, banquise);
    FGestion->SetJeuxCouleurs(1, gris);
    EXPECT_EQ(FGestion->GetJeuxCouleurs(0), banquise);
    EXPECT_EQ(FGestion->GetJeuxCouleurs(1), gris);
    // Skin 4 was filled without a set of its own: its current one; a skin that does not exist:
    // the grey set.
    EXPECT_EQ(FGestion->GetJeuxCouleurs(4), JeuCouleursOlive());
    EXPECT_EQ(FGestion->GetJeuxCouleurs(3), gris);
    EXPECT_EQ(FGestion->GetJeuxCouleurs(-7), gris);
    TJeuxCouleurs jeu;
    FGestion->GetJeuxCouleursSkin(1, jeu);
    EXPECT_EQ(jeu, gris);

    const QImage crayonGris = FGestion->GetImageSkin(QStringLiteral("crayon"), 1);
    EXPECT_NE(crayonGris, DessinerImageRessource(QStringLiteral("crayon")));
    // Back from grey to olive, the picture equals the plain drawing again, so successive changes
    // of set lose nothing.
    FGestion->SetJeuxCouleurs(1, JeuCouleursOlive());
    EXPECT_EQ(FGestion->GetImageSkin(QStringLiteral("crayon"), 1), DessinerImageRessource(QStringLiteral("crayon")));
    // A held picture is a value: the skin's change left it as it was.
    EXPECT_NE(crayonGris, DessinerImageRessource(QStringLiteral("crayon")));
    EXPECT_TRUE(FGestion->GetImageSkin(QStringLiteral("crayon"), 2).isNull());

    // This call reaches the set held in the data of skin 1, but not the one GetJeuxCouleurs
    // reports for it: after it the two differ, Banquise and Olive.
    FObjet->SurChangementJeuCouleurs(banquise);
    EXPECT_EQ(FGestion->GetSkinData(1)->SkinJeuxCouleurs(), banquise);
    EXPECT_EQ(FGestion->GetJeuxCouleurs(1), JeuCouleursOlive());
}

TEST_F(GestionSkinControleur, RechargementGardeLaSourceDesImagesRenommees)
{
    FGestion->SetJeuxCouleurs(0, JeuCouleursGris());
    const QImage avant = FGestion->GetImageSkin(QStringLiteral("DeployerPourLigne"), 0);
    // The reload must give back the same picture in the grey set chosen above, not in the olive of
    // the drawing.
    FGestion->RechargerImagesSkins();
    EXPECT_EQ(FGestion->GetImageSkin(QStringLiteral("DeployerPourLigne"), 0), avant);
    EXPECT_EQ(avant.width(), 2 * TailleImageRessource);
}

TEST_F(GestionSkinControleur, CouleursDesMenus)
{
    TypeCouleursMenu menu;
    FGestion->AppliquerCouleursMenuDegrade(menu, 1);
    const TJeuxCouleurs& j = FGestion->GetSkinData(1)->SkinJeuxCouleurs();
    EXPECT_TRUE(menu.Degrade);
    EXPECT_EQ(menu.BarColor, j.CouleurMoyen1);
    EXPECT_EQ(menu.BarWidth, 10);
    EXPECT_EQ(menu.SelectedColor, j.CouleurFoncee);
    // The shifts (0.3 and 0.07 on a 0 to 100 scale) are below one step of the whole-number
    // model: the gradient's ends stay the set's own light and middle colours.
    EXPECT_EQ(menu.Color, j.CouleurLight);
    EXPECT_EQ(menu.EndGradientColor, j.CouleurMoyen1);

    TypeCouleursMenu simple;
    FGestion->AppliquerCouleursMenu(simple, 1);
    EXPECT_FALSE(simple.Degrade);
    EXPECT_EQ(simple.Color, j.CouleurMoyen1);
    EXPECT_EQ(simple.SeparatorColor, j.CouleurFoncee);

    // Skin 2 has no data to take colours from, so the structure must keep its default values.
    TypeCouleursMenu intact;
    FGestion->AppliquerCouleursMenuDegrade(intact, 2);
    EXPECT_EQ(intact, TypeCouleursMenu());
}

TEST_F(GestionSkinControleur, BitmapRecolore)
{
    // Grey makes the recolouring visible; under the olive set the result would equal the drawing.
    // Skin 2 has no data, so its picture comes back as drawn.
    FGestion->SetJeuxCouleurs(1, JeuCouleursGris());
    const QImage dessin = DessinerImageRessource(QStringLiteral("Corbeille"));
    EXPECT_NE(FGestion->ChargerBitmapRecolore(QStringLiteral("Corbeille"), 1, false), dessin);
    EXPECT_EQ(FGestion->ChargerBitmapRecolore(QStringLiteral("Corbeille"), 2, false), dessin);
    // Only the paired colours change: a picture with none of them stays.
    QImage autre(4, 4, QImage::Format_RGB32);
    autre.fill(qRgb(10, 200, 30));
    std::vector<QImage*> liste{&autre};
    // The result is true although no pixel changes, so it does not tell whether a colour was
    // found.
    EXPECT_TRUE(TKXbsSkinData::RemplacerCouleur(liste, TColor(0x1C8C89), TColor(0x2525CC), true));
    EXPECT_EQ(autre.pixel(0, 0), qRgb(10, 200, 30));
}

TEST(GestionSkinRecensee, JeuxDuControleurEtAbsenceSansRecensement)
{
    ApplicationGuiEssai();
    // GestionSkin() reads a global registration, so this check needs that no earlier test left a
    // manager registered.
    EXPECT_FALSE(GestionSkin());
    const Ref<IGestionSkin> gestion = RecenserGestionSkinOV();
    EXPECT_EQ(GestionSkin().get(), gestion.get());
    EXPECT_EQ(gestion->GetJeuxCouleurs(0).Nom, QStringLiteral("Banquise"));
    EXPECT_EQ(gestion->GetSkinData(1)->SkinJeuxCouleurs().Nom, QStringLiteral("Souris"));
    // Takes the manager out of the global dictionary so that later tests start without one; the
    // local reference still holds it.
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID);
    EXPECT_FALSE(GestionSkin());
}

TEST(GestionSkinOutils, SkinsZeroEtUn)
{
    ApplicationGuiEssai();
    TGestionSkinOutils* objet = Creer<TGestionSkinOutils>();
    Ref<IGestionSkin> gestion(static_cast<IGestionSkin*>(objet));
    EXPECT_EQ(gestion->GetJeuxCouleurs(0).Nom, QStringLiteral("Caramel"));
    EXPECT_EQ(gestion->GetJeuxCouleurs(1).Nom, QStringLiteral("Souris"));
    // This manager stops at skin 1, so index 2 throws here, where the other manager returns null.
    EXPECT_THROW(gestion->GetSkinData(2), EListError);
}

} // namespace
