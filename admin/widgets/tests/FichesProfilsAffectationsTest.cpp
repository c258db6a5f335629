// The profiles and assignments screens as they show over a real user base: a modification
// profile on its general rights, a consultation profile, the rooms with the boxes that wait for
// another right disabled, and the assignments of one planning.

#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/FicheListesAffectationUtilisateurs.h"
#include "admin/widgets/FicheProfilsUtilisateurs.h"
#include "admin/widgets/FichesAffichage.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXGroupBox.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QMouseEvent>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

class FichesProfils : public BaseAdminEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        BaseAdminEssai::SetUp();
        ASSERT_TRUE(ModifierAdminPotentielUtilisateur(Standard, false));
        Olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    }
    void TearDown() override
    {
        Profils.reset();
        Affectations.reset();
        BaseAdminEssai::TearDown();
    }
    void CreerProfils()
    {
        Profils = std::make_unique<TFicheProfilsUtilisateurs>(nullptr, &Olive);
        Profils->SetUtilisateurConnecte(Spr);
        Profils->resize(820, 470);
        Profils->show();
        QCoreApplication::processEvents();
    }
    void Montrer() { QCoreApplication::processEvents(); }
    // Visible for the eye, not only marked visible: every parent up to the frame is shown.
    static bool Montree(QWidget* AWidget) { return AWidget != nullptr && AWidget->isVisible(); }

    TKXbsSkinData Olive;
    std::unique_ptr<TFicheProfilsUtilisateurs> Profils;
    std::unique_ptr<TFicheListesAffectationUtilisateurs> Affectations;
};

TEST_F(FichesProfils, ProfilDeModificationSurLesGeneralites)
{
    CreerProfils();
    EXPECT_FALSE(Montree(Profils->Boite(TypeBoiteDroits::GBAutorisationGeneraliteModif)));
    Profils->SelectionnerProfil(GroupeModification);
    Montrer();
    auto* general = Profils->Boite(TypeBoiteDroits::GBAutorisationGeneraliteModif);
    EXPECT_TRUE(Montree(general));
    EXPECT_EQ(general->objectName(), u"GBAutorisationGeneraliteModif"_s);
    EXPECT_TRUE(Montree(Profils->Case(u"SBActiverUsageExclusif1"_s)));
    EXPECT_TRUE(Profils->Case(u"SBActiverImpressions1"_s)->Checked());
    EXPECT_FALSE(Profils->Case(u"SBActiverEnvoiSMS1"_s)->Checked());
    EXPECT_EQ(Profils->ListeCategorie()->Liste().RowCount(), 1 + NombreCategoriesModif);
    EXPECT_EQ(Profils->findChild<QWidget*>(u"ListeProfilsUtilisateurs"_s), Profils->ListeProfils());
    EXPECT_TRUE(ComparerReference(Capturer(*Profils), u"admin/widgets"_s, u"profils-modif-generalites"_s));

    // A click on a box saves at once and the screen shows the base again.
    TKXSkinCheckBox* impressions = Profils->Case(u"SBActiverImpressions1"_s);
    impressions->SetChecked(false);
    EXPECT_FALSE(LireDroitsProfil(GroupeModification).Droits[41]);
    EXPECT_FALSE(impressions->Checked());

    // The words after the delay tick the disconnection as its box does, and the delay follows.
    auto* fin = Profils->findChild<QWidget*>(u"LabelFinDeconnexionAutomatique"_s);
    ASSERT_NE(fin, nullptr);
    EXPECT_FALSE(Profils->findChild<QWidget*>(u"EditDelaiDeconnexion"_s)->isEnabled());
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(fin, &relache);
    TypeGroupeUtilisateurs g;
    Base->XiGroupeUtilisateurs()->GetArticle(GroupeModification, g);
    EXPECT_TRUE(g.DeconnexionAuto);
    EXPECT_TRUE(Profils->CaseDeconnexion()->Checked());
    EXPECT_TRUE(Profils->findChild<QWidget*>(u"EditDelaiDeconnexion"_s)->isEnabled());
}

TEST_F(FichesProfils, ProfilDeConsultation)
{
    CreerProfils();
    Profils->SelectionnerProfil(Groupe(u"Consultation"_s));
    Montrer();
    EXPECT_TRUE(Montree(Profils->Boite(TypeBoiteDroits::GBAutorisationGeneraliteModif)));
    EXPECT_FALSE(Montree(Profils->Case(u"SBActiverUsageExclusif1"_s)));
    EXPECT_TRUE(Montree(Profils->Case(u"SBActiverImpressions1"_s)));
    EXPECT_EQ(Profils->ListeCategorie()->Liste().RowCount(), 1 + NombreCategoriesConsult);
    EXPECT_TRUE(ComparerReference(Capturer(*Profils), u"admin/widgets"_s, u"profils-consult"_s));

    // Its notation box keeps only the two consultation rights, at the top.
    Profils->SelectionnerCategorie(8);
    Montrer();
    EXPECT_TRUE(Montree(Profils->Boite(TypeBoiteDroits::GBAutorisationNotation)));
    EXPECT_FALSE(Montree(Profils->Case(u"SBGererDevoirNotation"_s)));
    EXPECT_LT(Profils->Case(u"SBAccesReleveBulletin"_s)->y(), Profils->Case(u"SBAccesResultat"_s)->y());
}

TEST_F(FichesProfils, SallesAvecLesCasesDependantesInactives)
{
    CreerProfils();
    Profils->SelectionnerProfil(GroupeModification);
    Profils->SelectionnerCategorie(6);
    Montrer();
    EXPECT_TRUE(Montree(Profils->Boite(TypeBoiteDroits::GBAutorisationSalleModif)));
    TKXSkinCheckBox* demande = Profils->Case(u"SBCreationDemandeReservation2"_s);
    TKXSkinCheckBox* occupee = Profils->Case(u"SBCreationDEmandeReservationSiSalleOccupe2"_s);
    EXPECT_FALSE(demande->Checked());
    EXPECT_FALSE(occupee->isEnabled());
    EXPECT_TRUE(ComparerReference(Capturer(*Profils), u"admin/widgets"_s, u"profils-salles"_s));

    demande->SetChecked(true);
    EXPECT_TRUE(occupee->isEnabled());
    EXPECT_TRUE(Profils->Case(u"SBCreationDemandeReservationSiSalleOccupe"_s)->isEnabled());
    occupee->SetChecked(true);
    demande->SetChecked(false);
    EXPECT_FALSE(occupee->Checked());
    EXPECT_FALSE(occupee->isEnabled());
}

TEST_F(FichesProfils, AffectationsDUnPlanning)
{
    ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeAdministration, ServeurEnService));
    ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurEnService));
    Affectations = std::make_unique<TFicheListesAffectationUtilisateurs>(nullptr, &Olive);
    Affectations->SetUtilisateurConnecte(Spr);
    Affectations->resize(720, 360);
    Affectations->show();
    Montrer();
    EXPECT_FALSE(Montree(Affectations->ListeUtilisateurs()));
    Affectations->SelectionnerPlannings({ServeurEnService});
    Montrer();
    EXPECT_TRUE(Montree(Affectations->ListeUtilisateurs()));
    EXPECT_EQ(Affectations->ListeUtilisateurs()->Liste().RowCount(), 1 + 5);
    EXPECT_TRUE(ComparerReference(Capturer(*Affectations), u"admin/widgets"_s, u"affectations-planning"_s));
}

// The list's drops reach the presenter with the rows under the point: onto a profile, onto a
// user's line (that user's profile), and outside the list, which removes the assignment.
TEST_F(FichesProfils, LesDepotsDeLaListeDesUtilisateurs)
{
    ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeAdministration, ServeurEnService));
    ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurEnService));
    Affectations = std::make_unique<TFicheListesAffectationUtilisateurs>(nullptr, &Olive);
    Affectations->SetUtilisateurConnecte(Spr);
    Affectations->resize(720, 360);
    Affectations->show();
    Affectations->SelectionnerPlannings({ServeurEnService});
    Montrer();
    TZubStringList& u = Affectations->ListeUtilisateurs()->Liste();
    EXPECT_TRUE(Messages().Messages.empty());
    auto groupeDe = [&](uint32_t AUtilisateur) {
        TypeAffectationUtilisateur a;
        return Base->XiAffectationUtilisateur()->NumeroAffectation(AUtilisateur, ServeurEnService, a)
                   ? a.NumeroGroupeUtilisateurs
                   : 0u;
    };
    // Rows: Administration, adm, Modification, alice, Consultation.
    auto deposer = [&](uint32_t ALigneSelectionnee, QPoint APoint) {
        u.ViderSelection();
        u.SelectionnerLigne(ALigneSelectionnee);
        u.SurDeplacement(u, TMouseButton::mbLeft, 0, APoint.x(), APoint.y());
    };
    auto centre = [&](int ALigne) { return u.RectangleCellule(0, ALigne + u.FixedRows() - 1).center(); };

    deposer(4, centre(1));
    EXPECT_EQ(groupeDe(Standard), GroupeModification);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Titre, u"Affectation impossible !"_s);

    deposer(2, centre(4));
    EXPECT_EQ(groupeDe(AdminPotentiel), GroupeModification);
    // Reloaded: Administration, Modification, adm, alice, Consultation.
    deposer(4, centre(5));
    EXPECT_EQ(groupeDe(Standard), Groupe(u"Consultation"_s));
    deposer(3, QPoint(-20, 10));
    EXPECT_EQ(groupeDe(AdminPotentiel), 0u);
    EXPECT_EQ(u.RowCount(), 1 + 4);
}

TEST_F(FichesProfils, LesEcransSontClassesSousLeurAffichage)
{
    EnregistrerFicheProfilsUtilisateurs();
    EnregistrerFicheListesAffectationUtilisateurs();
    QWidget parent;
    TContexteFiche contexte;
    contexte.Parent = &parent;
    EXPECT_NE(dynamic_cast<TFicheProfilsUtilisateurs*>(CreerFicheAffichage(u"TFicheProfilsUtilisateurs"_s, contexte)),
              nullptr);
    EXPECT_NE(dynamic_cast<TFicheListesAffectationUtilisateurs*>(
                  CreerFicheAffichage(u"TFicheListesAffectationUtilisateurs"_s, contexte)),
              nullptr);
}

} // namespace
