// The menus opened from the main window's screens and band, with the controller's skin manager
// registered as the program has it: each opens in the colours of the skin the window gives its
// rounded panel and its band, found among the opener's parents, not in the menu's own green.

#include "admin/model/IdentificationAdministrateur.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/BoutonVerrou.h"
#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/widgets/FormServeurLicences.h"
#include "admin/widgets/tests/VerrouFenetreEssai.h"
#include "foundation/DictionnaireExtensions.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/ImplGestionSkinOV.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPopupMenu.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// SetUp puts the user base, the lock and the registered skin manager in place; each test then
// builds the window on them through OuvrirFenetreDeverrouillee.
class CouleursMenusFenetre : public BaseAdminEssai, protected TVerrouFenetreEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        BaseAdminEssai::SetUp();
        // The remembered login is reached through a static call and doesn't belong to the fixture,
        // so it is forgotten before and after each test to keep one from influencing the next.
        TIdentificationAdministrateur::OublierLoginMemorise();
        OuvrirVerrou(BaseAdminEssai::Dossier.filePath(u"p.xcfg"_s));
        Skin = RecenserGestionSkinOV();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of use: the window first, as it draws with the skin and
        // holds the lock's services, then the skin manager, the lock and finally the base.
        Fenetre.reset();
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID);
        Skin = Ref<IGestionSkin>();
        FermerVerrou();
        TIdentificationAdministrateur::OublierLoginMemorise();
        BaseAdminEssai::TearDown();
    }
    // Unlocked by the super user on the plannings, as the program starts.
    void OuvrirFenetreDeverrouillee()
    {
        Fenetre = std::make_unique<TFormServeurLicences>(Services());
        // Stands in for the login dialog and answers at once with the super user, so that start-up
        // isn't held up by a modal window.
        Fenetre->SetIdentification([this](QWidget*, bool, uint32_t& AUtilisateur) {
            AUtilisateur = Spr;
            return true;
        });
        Fenetre->resize(800, 520);
        Fenetre->show();
        // This step asks for the identification, so it has to come after SetIdentification.
        Fenetre->Presentateur().ApresDemarrage();
        QCoreApplication::processEvents();
    }
    void AttendreCouleursSkin(const TKXPopupMenu& AMenu, const char* AQuel) const
    {
        // The expected colours are computed from the current skin and this menu's own Degrade, so
        // no colour value is written in the test and a change of skin doesn't break it.
        const TCouleursMenu attendues = CouleursMenuSkin(Skin->GetSkinDataCourant()->SkinJeuxCouleurs(), AMenu.Degrade);
        EXPECT_TRUE(AMenu.isVisible()) << AQuel;
        EXPECT_EQ(AMenu.Color, attendues.Color) << AQuel;
        EXPECT_EQ(AMenu.BarColor, attendues.BarColor) << AQuel;
        EXPECT_EQ(AMenu.EndGradientColor, attendues.EndGradientColor) << AQuel;
        EXPECT_EQ(AMenu.SelectedColor, attendues.SelectedColor) << AQuel;
        EXPECT_EQ(AMenu.SeparatorColor, attendues.SeparatorColor) << AQuel;
    }

    Ref<IGestionSkin> Skin;
    std::unique_ptr<TFormServeurLicences> Fenetre;
};

TEST_F(CouleursMenusFenetre, ThePanelsHoldTheSkinTheScreensFindAmongTheirParents)
{
    OuvrirFenetreDeverrouillee();
    TKXbsSkinData* skin = Skin->GetSkinDataCourant();
    ASSERT_NE(skin, nullptr);
    for (const QString& nom : {u"SkinPanelArrondi"_s, u"PanelServeur"_s}) {
        // findChild gives null for an unknown name and dynamic_cast passes null on, so the one
        // assertion below catches both a missing panel and one that isn't skinnable.
        auto* panneau = dynamic_cast<ISkinnable*>(Fenetre->findChild<QWidget*>(nom));
        ASSERT_NE(panneau, nullptr) << nom.toStdString();
        // Pointers are compared: the panel must hold the manager's current skin object itself, not
        // merely one with the same colours.
        EXPECT_EQ(panneau->GetKXSkinData(), skin) << nom.toStdString();
    }
    auto* fiche = Fenetre->findChild<TFrameListeServeursPlanning*>(u"TFrameListeServeursPlanning"_s);
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(fiche->GetKXSkinData(), skin);
    EXPECT_EQ(fiche->Liste().GetKXSkinData(), skin);
}

TEST_F(CouleursMenusFenetre, ThePlusMenuOfThePlanningsOpensInTheSkinsColours)
{
    OuvrirFenetreDeverrouillee();
    auto* fiche = Fenetre->findChild<TFrameListeServeursPlanning*>(u"TFrameListeServeursPlanning"_s);
    ASSERT_NE(fiche, nullptr);
    TKXSkinListe& liste = fiche->Liste();
    ASSERT_TRUE(liste.OnBoutonPlusClick);
    // Calls the list's handler directly in place of a click on its plus button; the assertion
    // above stops the test if none was set.
    liste.OnBoutonPlusClick(liste);
    AttendreCouleursSkin(fiche->MenuPlus(), "menu +");
    fiche->MenuPlus().hide();
}

TEST_F(CouleursMenusFenetre, TheLocksDelayMenuOpensInTheSkinsColours)
{
    OuvrirFenetreDeverrouillee();
    // A right click opens this menu only while unlocked, so the test first makes sure that the
    // start-up login has unlocked the window.
    ASSERT_FALSE(Verrou->EstVerrouille());
    auto* bouton = Fenetre->findChild<TKXFlatBoutonImage*>(u"BoutonVerrou"_s);
    ASSERT_NE(bouton, nullptr);
    // What the program's screens factory does when the window hands the button to the lock.
    auto* attache = TAttacheBoutonVerrou::De(bouton);
    if (!attache)
        attache = new TAttacheBoutonVerrou(Verrou.get(), bouton, false, false);
    // Opened by a direct call, since the colours are what is tested here and not the click.
    attache->OuvrirMenu();
    AttendreCouleursSkin(*attache->Menu(), "menu du verrou");
    attache->Menu()->hide();
}

} // namespace
