// The profiles and assignments screens as they show over a real user base: a modification
// profile on its general rights, a consultation profile, the rooms with the boxes that wait for
// another right disabled, and the assignments of one planning.

#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/EcranSelection.h"
#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/widgets/FicheListesAffectationUtilisateurs.h"
#include "admin/widgets/FicheProfilsUtilisateurs.h"
#include "admin/widgets/FichesAffichage.h"
#include "admin/widgets/tests/SaisieRouverteEssai.h"
#include "controller/VerrouillageAdmin.h"
#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/KXFrameSelec.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/VclFanto.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <optional>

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
    void CreerAffectations()
    {
        ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeAdministration, ServeurEnService));
        ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurEnService));
        Affectations = std::make_unique<TFicheListesAffectationUtilisateurs>(nullptr, &Olive);
        Affectations->SetUtilisateurConnecte(Spr);
        Affectations->resize(720, 360);
        Affectations->show();
        Montrer();
    }
    // The users list's rows as their first column reads.
    QStringList Lignes() const
    {
        QStringList textes;
        TListeSelec& m = Affectations->ListeUtilisateurs()->Modele();
        for (int32_t l = 0; l < m.NombreLignes(); ++l) {
            TypeFondCellule fond = cFondInchangeCellule;
            QString texte;
            m.Contenu()->GetTexteCellule(m, 0, l, fond, texte);
            textes << texte;
        }
        return textes;
    }
    int32_t LigneDe(const QString& ATexte) const { return int32_t(Lignes().indexOf(ATexte)); }
    int32_t LignesFixes() const { return Affectations->ListeUtilisateurs()->Modele().NombreLignesFixes(); }
    uint32_t GroupeDe(uint32_t AUtilisateur) const
    {
        return Base->XiAffectationUtilisateur()->NumeroGroupe(AUtilisateur, ServeurEnService);
    }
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

// The kind column stays beside the names, where a click switches it: the name column once took
// the width of a grid not laid out yet and pushed the kinds out of view.
TEST_F(FichesProfils, LaColonneDuGenreResteEnVue)
{
    CreerProfils();
    TKXSkinListe& liste = *Profils->ListeProfils();
    const QRect genre = liste.Grille().RectangleCellule(1, liste.Liste().FixedRows());
    ASSERT_FALSE(genre.isEmpty());
    EXPECT_GT(genre.left(), 100);
    EXPECT_LE(genre.right(), liste.Grille().viewport()->width());
}

TEST_F(FichesProfils, AffectationsDUnPlanning)
{
    CreerAffectations();
    EXPECT_FALSE(Montree(Affectations->ListeUtilisateurs()));
    EXPECT_EQ(Affectations->LegendeDroite()->text(), u"Sélectionnez un planning"_s);
    Affectations->SelectionnerPlannings({ServeurEnService});
    Montrer();
    EXPECT_TRUE(Montree(Affectations->ListeUtilisateurs()));
    EXPECT_EQ(Lignes(), (QStringList{u"Administration"_s, u"adm"_s, u"Consultation"_s, u"Modification"_s, u"alice"_s}));
    EXPECT_TRUE(ComparerReference(Capturer(*Affectations), u"admin/widgets"_s, u"affectations-planning"_s));

    // Each planning's first cell holds its state's picture, grey when stopped, as in the
    // plannings list (the pictures were once looked up under names the program has none for).
    TFrameSelec& plannings = *Affectations->ListePlannings();
    const QImage image = Capturer(plannings);
    const auto encre = [&](const QString& APlanning, bool AGris) {
        TListeSelec& m = plannings.Modele();
        for (int32_t l = 0; l < m.NombreLignes(); ++l) {
            TypeFondCellule fond = cFondInchangeCellule;
            QString texte;
            m.Contenu()->GetTexteCellule(m, 1, l, fond, texte);
            if (texte != APlanning)
                continue;
            const QColor tour = ImageApplicationPlanning(TypeImageApplication::iaServeur, AGris).pixelColor(4, 9);
            QRect cellule = plannings.Grille().RectangleCellule(0, l + m.NombreLignesFixes());
            cellule.moveTopLeft(plannings.Grille().viewport()->mapTo(&plannings, cellule.topLeft()));
            int n = 0;
            for (int y = cellule.top(); y <= cellule.bottom(); ++y)
                for (int x = cellule.left(); x <= cellule.right(); ++x)
                    n += Pixel(image, x, y) == tour;
            return n;
        }
        return -1;
    };
    EXPECT_GT(encre(u"Arrete"_s, true), 20);
    EXPECT_GT(encre(u"EnService"_s, false), 20);
    EXPECT_EQ(encre(u"Arrete"_s, false), 0);
}

// A click on a planning, as a person makes it, selects it in the list's model too: its profiles
// show on the right (the grid once kept the selection to itself).
TEST_F(FichesProfils, UnClicSurUnPlanningMontreSesProfils)
{
    CreerAffectations();
    TFrameSelec& plannings = *Affectations->ListePlannings();
    TListeSelec& m = plannings.Modele();
    int32_t enService = -1;
    for (int32_t l = 0; l < m.NombreLignes(); ++l)
        if (Affectations->ContenuPlannings()->ArticleDeLigne(l) == ServeurEnService)
            enService = l;
    ASSERT_GE(enService, 0);
    QWidget* vue = plannings.Grille().viewport();
    const QPointF point = plannings.Grille().RectangleCellule(1, enService + m.NombreLignesFixes()).center();
    QMouseEvent appui(QEvent::MouseButtonPress, point, vue->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(vue, &appui);
    QMouseEvent relache(QEvent::MouseButtonRelease, point, vue->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(vue, &relache);
    Montrer();
    EXPECT_EQ(m.GetSelection(), TypeLignesSelec{enService});
    EXPECT_EQ(Affectations->Presentateur().PlanningAffiche(), ServeurEnService);
    EXPECT_TRUE(Montree(Affectations->ListeUtilisateurs()));
    EXPECT_EQ(Lignes(), (QStringList{u"Administration"_s, u"adm"_s, u"Consultation"_s, u"Modification"_s, u"alice"_s}));
}

// The grid's drops reach the users content with the row under the point: onto a profile, onto a
// user's line (that user's profile), and outside the list, which removes the assignment.
TEST_F(FichesProfils, LesDepotsDeLaListeDesUtilisateurs)
{
    CreerAffectations();
    Affectations->SelectionnerPlannings({ServeurEnService});
    Montrer();
    TZubStringList& g = Affectations->ListeUtilisateurs()->Liste();
    auto deposer = [&](const QString& ATire, std::optional<QString> ACible) {
        Affectations->ListeUtilisateurs()->Modele().SetSelection({LigneDe(ATire)});
        const QPoint point =
            ACible ? g.RectangleCellule(0, LigneDe(*ACible) + LignesFixes()).center() : QPoint(-20, 10);
        ASSERT_TRUE(g.SurRequeteDeplacement(g, TListCoord{0, LigneDe(ATire) + LignesFixes()}));
        g.SurDeplacement(g, TMouseButton::mbLeft, 0, point.x(), point.y());
    };
    deposer(u"alice"_s, u"Administration"_s);
    EXPECT_EQ(GroupeDe(Standard), GroupeModification);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Titre, u"Affectation impossible !"_s);

    deposer(u"adm"_s, u"alice"_s);
    EXPECT_EQ(GroupeDe(AdminPotentiel), GroupeModification);
    deposer(u"alice"_s, u"Consultation"_s);
    EXPECT_EQ(GroupeDe(Standard), Groupe(u"Consultation"_s));
    deposer(u"adm"_s, std::nullopt);
    EXPECT_EQ(GroupeDe(AdminPotentiel), 0u);
    EXPECT_EQ(Lignes(), (QStringList{u"Administration"_s, u"Consultation"_s, u"alice"_s, u"Modification"_s}));
    EXPECT_EQ(Messages().Messages.size(), 1u);
}

// A user dragged with the mouse, as a person does it: the ghost names the user (it once showed
// blanks, the list's message never asked for) and takes the content's colour, and the drop lands
// on the profile of the row under the pointer, also once the grid has scrolled its first rows out
// of sight.
TEST_F(FichesProfils, UnGlisserALaSourisDeposeSurLaLigneSousLePointeur)
{
    CreerAffectations();
    Affectations->SelectionnerPlannings({ServeurEnService});
    Montrer();
    TCadreListeSelec& cadre = *Affectations->ListeUtilisateurs();
    TZubWidgetListe& w = cadre.Grille();
    TZubStringList& g = cadre.Liste();
    QWidget* vue = w.viewport();
    const auto souris = [&](QEvent::Type AType, QPoint APoint) {
        QMouseEvent e(AType, QPointF(APoint), vue->mapToGlobal(QPointF(APoint)),
                      AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vue, &e);
    };
    const auto centre = [&](const QString& ATexte) {
        return g.RectangleCellule(0, LigneDe(ATexte) + LignesFixes()).center();
    };
    const auto glisser = [&](const QString& ATire, uint32_t AUtilisateur, const QString& ACible) {
        const QPoint depart = centre(ATire);
        souris(QEvent::MouseButtonPress, depart);
        souris(QEvent::MouseMove, depart + QPoint(8, 0));
        ASSERT_NE(w.FenetreFantome(), nullptr) << "no drag of " << ATire.toStdString();
        EXPECT_EQ(w.FenetreFantome()->Caption(), Base->XiUtilisateur()->LibelleUtilisateur(AUtilisateur));
        const QPoint arrivee = centre(ACible);
        // The ghost's colour is read where the pointer really is.
        QCursor::setPos(vue->mapToGlobal(arrivee));
        souris(QEvent::MouseMove, arrivee);
        if (QCursor::pos() == vue->mapToGlobal(arrivee)) {
            EXPECT_EQ(g.Fantome().Fond, TColor(0x008000)) << "green over an existing row";
        }
        souris(QEvent::MouseButtonRelease, arrivee);
        Montrer();
    };
    glisser(u"alice"_s, Standard, u"Consultation"_s);
    EXPECT_EQ(GroupeDe(Standard), Groupe(u"Consultation"_s));

    // Scrolled by one row, the grid row under the pointer is no longer the data row of the same
    // number.
    Affectations->resize(720, 150);
    Montrer();
    g.SetLigneHaut(g.TopRow() + 1);
    Montrer();
    ASSERT_EQ(g.TopRow(), LignesFixes() + 1) << "the list is too tall to scroll";
    glisser(u"adm"_s, AdminPotentiel, u"Modification"_s);
    EXPECT_EQ(GroupeDe(AdminPotentiel), GroupeModification);
    EXPECT_EQ(GroupeDe(Standard), Groupe(u"Consultation"_s));
}

// A click on a profile opens the real picker beside the list; what it assigns shows at once.
TEST_F(FichesProfils, LeClicSurUnProfilOuvreLeSelecteur)
{
    uint32_t bob = 0;
    GetServiceUtilisateurDeBase(Base)->Creer(QString(), u"bob"_s, QString(), essai_uti::Login(u"bob"_s),
                                             TypeGenreUtilisateur::GU_Standard, bob);
    ASSERT_NE(bob, 0u);
    CreerAffectations();
    Affectations->SelectionnerPlannings({ServeurEnService});
    Montrer();
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* ecran = dynamic_cast<TEcranSelec*>(w); ecran && ecran->isVisible()) {
                // Only bob has no assignment on the planning yet.
                ecran->ListeSelection().Modele().SetSelection({0});
                ecran->Valider();
                return;
            }
        ADD_FAILURE() << "no picker shown";
    });
    TZubStringList& g = Affectations->ListeUtilisateurs()->Liste();
    // A profile line is never selected, only acted on.
    EXPECT_FALSE(g.SurRequeteSelection(g, TListCoord{0, LigneDe(u"Consultation"_s) + LignesFixes()}));
    EXPECT_EQ(GroupeDe(bob), Groupe(u"Consultation"_s));
    EXPECT_EQ(LigneDe(u"bob"_s), LigneDe(u"Consultation"_s) + 1);
}

// The main window refreshes the screen on the server's changes: the kept planning stays shown
// with what the base holds now, and the connected user is read again.
TEST_F(FichesProfils, LAffectationSuitLesChangementsEtLUtilisateurConnecte)
{
    auto connecte = CreerRef<TUtilisateurConnecteEssai>();
    connecte->Numero = Spr;
    Affectations = std::make_unique<TFicheListesAffectationUtilisateurs>(nullptr, &Olive);
    Affectations->SetUtilisateurConnecte(connecte.get());
    Affectations->resize(720, 360);
    Affectations->show();
    Affectations->SelectionnerPlannings({ServeurEnService});
    Montrer();
    ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, Groupe(u"Consultation"_s), ServeurEnService));
    IActualisable& actualisable = *Affectations;
    actualisable.Actualiser();
    EXPECT_EQ(Affectations->Presentateur().PlanningAffiche(), ServeurEnService);
    EXPECT_EQ(LigneDe(u"alice"_s), LigneDe(u"Consultation"_s) + 1);

    connecte->Numero = Standard;
    actualisable.Actualiser();
    Montrer();
    EXPECT_FALSE(Montree(Affectations->ListePlannings()));
    EXPECT_FALSE(Montree(Affectations->ListeUtilisateurs()));
    EXPECT_EQ(Affectations->LegendeDroite()->text(), u"Sélectionnez un planning"_s);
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
    // Both screens of the users tab follow the server's changes.
    EXPECT_NE(dynamic_cast<IActualisable*>(CreerFicheAffichage(u"TFicheListesAffectationUtilisateurs"_s, contexte)),
              nullptr);
}

// A name another profile has is refused with "Groupe déjà existant" and the creation input opens
// again holding it, to be corrected; the list's titles stay drawn while the creation row is
// typed in (they went blank).
TEST_F(FichesProfils, ANameAlreadyTakenOpensTheInputAgainAndTheTitlesStay)
{
    CreerProfils();
    TZubStringList& l = Profils->ListeProfils()->Liste();
    TZubWidgetListe& grille = Profils->ListeProfils()->Grille();
    const QString existant = Profils->Presentateur().TexteCellule(1, 0);
    ASSERT_FALSE(existant.isEmpty());
    const int lignes = Profils->Presentateur().NombreProfils();
    const QRect titre(0, 0, grille.viewport()->width(), l.GetRowHeights(0));
    const QImage avant = Capturer(*grille.viewport()).copy(titre);
    QImage pendant;
    QTimer::singleShot(0, Profils.get(), [&] {
        auto* editeur = grille.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editeur, nullptr);
        pendant = Capturer(*grille.viewport()).copy(titre);
        editeur->setText(existant);
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editeur, &entree);
    });
    TSaisieRouverteEssai rouverte(grille, [this] { return !Messages().Messages.empty(); });
    l.LancerCreation(TListCoord{0, l.FixedRows() - 1});
    EXPECT_EQ(pendant, avant);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Groupe déjà existant"_s);
    EXPECT_EQ(rouverte.Texte, existant);
    EXPECT_EQ(Profils->Presentateur().NombreProfils(), lignes);
}

} // namespace

namespace {

// The kind column switches a profile's rights (MODIF, CONSULT) after its question: a click on
// it makes it current, but Return and F2 then open the name's input; no key asks the question
// nor switches, every box answering "Oui".
TEST_F(FichesProfils, NoKeySwitchesAProfilesKind)
{
    CreerProfils();
    TZubStringList& l = Profils->ListeProfils()->Liste();
    TZubWidgetListe& grille = Profils->ListeProfils()->Grille();
    const uint32_t groupe = GroupeModification;
    int32_t ligne = -1;
    for (int32_t r = l.FixedRows(); r < l.RowCount(); ++r)
        if (Profils->Presentateur().ProfilDeLigne(l.LigneDonnee(r)) == groupe)
            ligne = r;
    ASSERT_GE(ligne, 0);
    const int32_t colNom = l.GetRangAfficheColParNum(l.GetNumColParNom(u"00"_s)) - 1;
    const int32_t colType = l.GetRangAfficheColParNum(l.GetNumColParNom(u"01"_s)) - 1;
    const auto genre = [this, groupe] {
        TypeGroupeUtilisateurs g;
        Base->XiGroupeUtilisateurs()->GetArticle(groupe, g);
        return g.Autorisations;
    };
    const TypeGenreAutorisation avant = genre();
    struct Cas
    {
        const char* Nom;
        int32_t ColCliquee;
        int Touche;
    };
    const Cas cas[] = {
        {"Return on the kind", colType, Qt::Key_Return},
        {"F2 on the kind", colType, Qt::Key_F2},
        {"F2 on the name", colNom, Qt::Key_F2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Messages().Messages.clear();
        const QPointF centre(grille.RectangleCellule(c.ColCliquee, ligne).center());
        QMouseEvent appui(QEvent::MouseButtonPress, centre, grille.viewport()->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grille.viewport(), &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, centre, grille.viewport()->mapToGlobal(centre),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grille.viewport(), &relache);
        QCoreApplication::processEvents();
        ASSERT_EQ(l.Courant().X, c.ColCliquee);
        std::vector<int32_t> colonnes;
        QTimer attente;
        QObject::connect(&attente, &QTimer::timeout, [&] {
            auto* editeur = grille.viewport()->findChild<QLineEdit*>();
            if (editeur == nullptr || !editeur->isVisible() || l.CelluleEdition().X < 0)
                return;
            colonnes.push_back(l.CelluleEdition().X);
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editeur, &echap);
        });
        attente.start(10);
        QKeyEvent touche(QEvent::KeyPress, c.Touche, Qt::NoModifier, c.Touche == Qt::Key_Return ? u"\r"_s : QString());
        QCoreApplication::sendEvent(&grille, &touche);
        QCoreApplication::processEvents();
        attente.stop();
        EXPECT_EQ(colonnes, std::vector<int32_t>{colNom});
        EXPECT_TRUE(Messages().Messages.empty()) << Messages().Messages.front().Texte.toStdString();
        EXPECT_EQ(genre(), avant);
        EXPECT_FALSE(l.EditionEnCours);
    }
}

} // namespace
