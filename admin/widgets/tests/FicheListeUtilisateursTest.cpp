// The users list as it shows: SPR, alice and bob with the supervisor's grey cells, the Adm.
// tick, the password lock, the masked and the missing password; the frame filed for its display
// and its cells' edit procedures reaching the rules.

#include "admin/widgets/FicheListeUtilisateurs.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/FichesAffichage.h"
#include "admin/widgets/tests/SaisieRouverteEssai.h"
#include "foundation/GestionMessageSimple.h"
#include "lists/model/ZubStringList.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/model/ImagesRessources.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

class EcranListeUtilisateurs : public BaseAdminEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        BaseAdminEssai::SetUp();
        // SPR, alice (a password, free to change it) and bob (potential administrator, locked,
        // no password).
        ASSERT_TRUE(SupprimerUtilisateur(AdminPotentiel));
        ASSERT_TRUE(ModifierMDPModifiableUtilisateur(Standard, true));
        ASSERT_TRUE(ModifierNomUtilisateur(Standard, u"Durand"_s));
        ASSERT_TRUE(ModifierPrenomUtilisateur(Standard, u"Alice"_s));
        ASSERT_TRUE(ModifierTelephoneFixeUtilisateur(Standard, u"0102030405"_s));
        GetServiceUtilisateurDeBase(Base)->Creer(u"M."_s, u"Martin"_s, u"Bob"_s, essai_uti::Login(u"bob"_s),
                                                 TypeGenreUtilisateur::GU_Standard, Bob);
        ASSERT_NE(Bob, 0u);
        ASSERT_TRUE(ModifierAdminPotentielUtilisateur(Bob, true));
        ASSERT_TRUE(ModifierMDPModifiableUtilisateur(Bob, false));
        GetServiceUtilisateurDeBase(Base)->ModifierEmail(Bob, u"bob@exemple.fr"_s);
        Connecte = CreerRef<TUtilisateurConnecteEssai>();
        Connecte->Numero = Spr;
    }
    void TearDown() override
    {
        Fiche.reset();
        BaseAdminEssai::TearDown();
    }
    void Montrer()
    {
        Fiche = std::make_unique<TFicheListeUtilisateurs>(nullptr, &SkinOliveExemple());
        Fiche->SetUtilisateurConnecte(Connecte.get());
        Fiche->resize(900, 200);
        Fiche->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The row that creates a user; -1 without one.
    int32_t LigneCreation() const
    {
        TZubStringList& l = Fiche->Liste().Liste();
        for (int32_t r = 0; r < l.RowCount(); ++r)
            if (l.EstLigneCreation(r))
                return r;
        return -1;
    }

    // ATexte typed into the input of ACol on AGrilleLigne and validated with Return; what the input
    // held when it opened again after a box (empty when it did not), which Escape then ended.
    QString SaisirAvecRetour(TypeColonneUtilisateur ACol, int32_t AGrilleLigne, const QString& ATexte, bool& AContinuer)
    {
        TZubWidgetListe& grille = Fiche->Liste().Grille();
        Messages().Messages.clear();
        QTimer::singleShot(0, Fiche.get(), [&grille, ATexte] {
            auto* editeur = grille.viewport()->findChild<QLineEdit*>();
            ASSERT_NE(editeur, nullptr);
            editeur->setText(ATexte);
            QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editeur, &entree);
        });
        TSaisieRouverteEssai rouverte(grille, [this] { return !Messages().Messages.empty(); });
        TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
        AContinuer = false;
        Fiche->Liste()
            .Liste()
            .GetColParNum(int32_t(ACol) + 1)
            ->AppliquerProcedureEdition(0, AGrilleLigne, touche, AContinuer);
        return rouverte.Texte;
    }

    // The skin's ground of cells that take no entry.
    const QColor Gris = QColor(0xfe, 0xff, 0xd9);
    uint32_t Bob = 0;
    Ref<TUtilisateurConnecteEssai> Connecte;
    std::unique_ptr<TFicheListeUtilisateurs> Fiche;
};

TEST_F(EcranListeUtilisateurs, SupervisorSeesGreyCellsTickLockAndMasks)
{
    Montrer();
    EXPECT_EQ(Fiche->Liste().Liste().RowCount(), 2 + 3);
    const QImage image = Capturer(Fiche->Liste());
    // Beside the picture, the grounds that carry the rule: alice's Adm. is the supervisor's to
    // change, his own login is not.
    EXPECT_EQ(Pixel(image, 322, 44), QColor(Qt::white));
    EXPECT_EQ(Pixel(image, 40, 92), Gris);
    EXPECT_EQ(Pixel(image, 500, 92), QColor(Qt::white));
    EXPECT_TRUE(ComparerReference(image, u"admin/widgets"_s, u"liste-utilisateurs-spr"_s));
}

TEST_F(EcranListeUtilisateurs, APotentialAdministratorSeesMoreGrey)
{
    ASSERT_TRUE(AffecterUtilisateurGroupe(Bob, GroupeAdministration, ServeurEnService));
    Connecte->Numero = Bob;
    Connecter(Bob);
    Montrer();
    const QImage image = Capturer(Fiche->Liste());
    EXPECT_EQ(Pixel(image, 322, 44), Gris);
    EXPECT_EQ(Pixel(image, 500, 92), Gris);
    EXPECT_EQ(Pixel(image, 560, 44), QColor(Qt::white));
    EXPECT_TRUE(ComparerReference(image, u"admin/widgets"_s, u"liste-utilisateurs-adm"_s));
}

TEST_F(EcranListeUtilisateurs, FiledForItsDisplayWithItsControls)
{
    TypeServicesFenetrePrincipale services;
    services.Connecte = Connecte.get();
    InitialiserFicheListeUtilisateurs();
    QWidget parent;
    std::unique_ptr<QWidget> fiche(
        CreerFicheAffichage(u"TFicheListeUtilisateurs"_s, TContexteFiche{&parent, nullptr, &services}));
    ASSERT_NE(fiche, nullptr);
    EXPECT_NE(dynamic_cast<TFicheListeUtilisateurs*>(fiche.get()), nullptr);
    for (const QString& nom : {u"ListeUtilisateurs"_s, u"PanelTitre"_s, u"PanelRecupererUtilisateurs"_s,
                               u"CBVersions"_s, u"BtnValider"_s, u"BtnImporter"_s, u"BtnImportAscii"_s}) {
        EXPECT_NE(fiche->findChild<QWidget*>(nom), nullptr) << nom.toStdString();
    }
    auto* liste = dynamic_cast<TFicheListeUtilisateurs*>(fiche.get());
    EXPECT_TRUE(liste->Presentateur().SuperviseurConnecte());
    EXPECT_EQ(liste->Presentateur().NombreLignes(), 3);
}

// Once an import's window closes, the keys are in the list it filled, not on the button that
// opened it: the next Return would open the window again.
TEST_F(EcranListeUtilisateurs, AfterAnImportsWindowTheKeysAreInTheList)
{
    struct ImportsFenetre : IImportsUtilisateurs
    {
        int Ouvertures = 0;
        void Ouvrir(QWidget* AParent)
        {
            ++Ouvertures;
            QDialog fenetre(AParent);
            QTimer::singleShot(0, &fenetre, [&fenetre] { fenetre.reject(); });
            fenetre.exec();
        }
        void ImporterLDAP(QWidget* AParent, std::function<void()>) override { Ouvrir(AParent); }
        void ImporterTexte(QWidget* AParent, std::function<void()>) override { Ouvrir(AParent); }
    } imports;
    DefinirImportsUtilisateurs(&imports);
    const std::unique_ptr<void, void (*)(void*)> retrait(&imports, [](void*) { DefinirImportsUtilisateurs(nullptr); });
    Montrer();
    QApplication::setActiveWindow(Fiche.get());
    for (const char* nom : {"BtnImporter", "BtnImportAscii"}) {
        SCOPED_TRACE(nom);
        auto* bouton = Fiche->findChild<QWidget*>(QString::fromLatin1(nom));
        ASSERT_NE(bouton, nullptr);
        const int avant = imports.Ouvertures;
        // Pressed as a mouse does: the button takes the keys, then its window runs.
        const QPointF centre(bouton->rect().center());
        QMouseEvent appui(QEvent::MouseButtonPress, centre, bouton->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bouton, &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, centre, bouton->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bouton, &relache);
        QCoreApplication::processEvents();
        ASSERT_EQ(imports.Ouvertures, avant + 1);
        QApplication::setActiveWindow(Fiche.get());
        EXPECT_EQ(QApplication::focusWidget(), &Fiche->Liste().Grille());
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &entree);
        QCoreApplication::processEvents();
        EXPECT_EQ(imports.Ouvertures, avant + 1) << "Return opened the window again";
        // An input the Return may have opened ends here.
        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        if (QApplication::focusWidget())
            QCoreApplication::sendEvent(QApplication::focusWidget(), &echap);
        QCoreApplication::processEvents();
    }
}

// A cell whose change is refused keeps its value in sight while the refusal's box shows: the
// cell is whitened under an input only, and none opens.
TEST_F(EcranListeUtilisateurs, ARefusedCellKeepsItsValueInSightWhileItsBoxShows)
{
    class Capture : public TGestionMessagesFactice
    {
    public:
        std::function<void()> Voir;
        int32_t Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjuster, QWidget* AControle,
                         TypeBoutonsMessage ABoutons, uint8_t AGenre, const QString& ATitre) override
        {
            if (Voir)
                Voir();
            return TGestionMessagesFactice::Afficher(AAfficher, ATexte, ALiberer, AAjuster, AControle, ABoutons, AGenre,
                                                     ATitre);
        }
    };
    Montrer();
    TZubStringList& l = Fiche->Liste().Liste();
    TZubWidgetListe& grille = Fiche->Liste().Grille();
    const int32_t colonne = l.GetRangAfficheColParNum(int32_t(TypeColonneUtilisateur::Login) + 1) - 1;
    int32_t ligne = -1;
    for (int32_t i = 1; i <= Fiche->Presentateur().NombreLignes(); ++i)
        if (Fiche->Presentateur().TexteCellule(TypeColonneUtilisateur::Login, i) == u"SPR"_s)
            ligne = i + l.FixedRows() - 1;
    ASSERT_GE(ligne, 0);
    const QRect cellule = grille.RectangleCellule(colonne, ligne);
    const auto encre = [&cellule](const QImage& AImage) {
        int n = 0;
        for (int y = cellule.top() + 2; y < cellule.bottom() - 1; ++y)
            for (int x = cellule.left() + 2; x < cellule.right() - 1; ++x)
                if (qGray(AImage.pixel(x, y)) < 128)
                    ++n;
        return n;
    };
    const int avant = encre(grille.viewport()->grab().toImage());
    ASSERT_GT(avant, 0) << "the login is drawn";
    auto capture = CreerRef<Capture>();
    int pendant = -1;
    capture->Voir = [&] { pendant = encre(grille.viewport()->grab().toImage()); };
    GetPileGestionMessageSimple()->Empiler(capture.get());
    l.LancerModification(TListCoord{colonne, ligne});
    GetPileGestionMessageSimple()->Depiler();
    ASSERT_EQ(capture->Messages.size(), 1u);
    EXPECT_TRUE(capture->Messages[0].Texte.contains(u"Impossible de modifier l'identifiant de connexion"_s))
        << capture->Messages[0].Texte.toStdString();
    EXPECT_EQ(pendant, avant) << "the login cell is drawn as before while the box shows";
}

TEST_F(EcranListeUtilisateurs, ACellsEditProcedureRunsTheRules)
{
    Montrer();
    TZubStringList& l = Fiche->Liste().Liste();
    // Row of alice (adm was removed): alice, bob, SPR.
    const int32_t ligneAlice = l.FixedRows();
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
    bool continuer = true;
    l.GetColParNum(5)->AppliquerProcedureEdition(4, ligneAlice, touche, continuer);
    EXPECT_FALSE(continuer);
    TypeUtilisateur u;
    Base->XiUtilisateur()->GetArticle(Standard, u);
    EXPECT_TRUE(u.AdminPotentiel);
    // On the supervisor's row, the refusal and nothing written.
    l.GetColParNum(7)->AppliquerProcedureEdition(6, ligneAlice + 2, touche, continuer);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_TRUE(Messages().Messages[0].Texte.startsWith(u"Impossible de modifier le verrouillage"_s));
}

// The list's deletion request deletes the selected user after the question, and the supervisor's row
// stays (the request once read the selection's rank 0, which names no row, and deleted nothing).
TEST_F(EcranListeUtilisateurs, TheDeletionRequestDeletesTheSelectedUser)
{
    Montrer();
    TZubStringList& l = Fiche->Liste().Liste();
    // alice, bob, SPR.
    ASSERT_TRUE(l.SelectionnerLigne(2));
    Messages().Reponse = 6;
    l.Suppression();
    TypeUtilisateur u;
    EXPECT_FALSE(Base->XiUtilisateur()->TryGetArticle(Bob, u));
    EXPECT_EQ(Fiche->Presentateur().NombreLignes(), 2);

    l.ToutDeselectionner();
    ASSERT_TRUE(l.SelectionnerLigne(2));
    Messages().Messages.clear();
    l.Suppression();
    EXPECT_TRUE(Base->XiUtilisateur()->TryGetArticle(Spr, u));
    ASSERT_EQ(Messages().Messages.size(), 1u);
}

// The recovery's validate button shows its whole picture, the frame and its three dots: cut as a
// strip of six states, the one-state picture once left it its first sixth, a bare "[".
TEST_F(EcranListeUtilisateurs, TheValidateButtonShowsItsWholePicture)
{
    Montrer();
    auto* bouton = Fiche->findChild<TKXFlatBoutonImage*>(u"BtnValider"_s);
    ASSERT_NE(bouton, nullptr);
    const QImage etat = bouton->ImageEtat().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(etat.size(), QSize(TailleImageRessource, TailleImageRessource));
    int encreADroite = 0;
    for (int y = 0; y < etat.height(); ++y)
        for (int x = etat.width() / 2; x < etat.width(); ++x)
            if (qAlpha(etat.pixel(x, y)) != 0 && (etat.pixel(x, y) & 0xFFFFFF) != 0xFF00FF)
                ++encreADroite;
    EXPECT_GT(encreADroite, TailleImageRessource);
}

// A login already taken ("Bob": logins compare without case) is refused with "Identifiant déjà
// existant", on the creation row and on alice's row alike, and the input opens again holding
// what was typed, to be corrected; Escape then leaves the base as it was.
TEST_F(EcranListeUtilisateurs, ALoginAlreadyTakenOpensTheInputAgainWithWhatWasTyped)
{
    Montrer();
    const int32_t creation = LigneCreation();
    ASSERT_GE(creation, 0);
    const int32_t ligneAlice = Fiche->Liste().Liste().FixedRows();
    for (const int32_t ligne : {creation, ligneAlice}) {
        SCOPED_TRACE(ligne);
        bool continuer = false;
        const QString rouverte = SaisirAvecRetour(TypeColonneUtilisateur::Login, ligne, u"Bob"_s, continuer);
        ASSERT_EQ(Messages().Messages.size(), 1u);
        EXPECT_EQ(Messages().Messages[0].Texte, u"Identifiant déjà existant"_s);
        EXPECT_EQ(rouverte, u"Bob"_s);
        EXPECT_FALSE(continuer);
    }
    TypeUtilisateur u;
    ASSERT_TRUE(Base->XiUtilisateur()->TryGetArticle(Standard, u));
    EXPECT_EQ(u.LoginUtilisateur.GetEnClair(), u"alice"_s);
    EXPECT_EQ(Fiche->Presentateur().NombreLignes(), 3);
}

// A name and first name another user already has are refused with "Cet utilisateur existe déjà",
// on alice's row as on the creation row's last cell, and the input opens again holding what was
// typed, as it does for a login already taken; the creation's login and name wait meanwhile.
TEST_F(EcranListeUtilisateurs, ANameAlreadyTakenOpensTheInputAgainWithWhatWasTyped)
{
    ASSERT_TRUE(ModifierPrenomUtilisateur(Standard, u"Bob"_s));
    Montrer();
    const int32_t creation = LigneCreation();
    ASSERT_GE(creation, 0);
    const int32_t ligneAlice = Fiche->Liste().Liste().FixedRows();
    const auto saisir = [this](TypeColonneUtilisateur ACol, int32_t ALigne, const QString& ATexte) {
        bool continuer = false;
        return SaisirAvecRetour(ACol, ALigne, ATexte, continuer);
    };
    EXPECT_EQ(saisir(TypeColonneUtilisateur::Nom, ligneAlice, u"Martin"_s), u"Martin"_s);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Cet utilisateur existe déjà"_s);
    TypeUtilisateur u;
    ASSERT_TRUE(Base->XiUtilisateur()->TryGetArticle(Standard, u));
    EXPECT_EQ(u.Nom, u"Durand"_s);

    // The creation row: a new login, Bob's name, then his first name, refused and typed again.
    EXPECT_EQ(saisir(TypeColonneUtilisateur::Login, creation, u"martin2"_s), QString());
    EXPECT_EQ(saisir(TypeColonneUtilisateur::Nom, creation, u"Martin"_s), QString());
    ASSERT_EQ(Fiche->Presentateur().NomEnAttente(), u"Martin"_s);
    EXPECT_EQ(saisir(TypeColonneUtilisateur::Prenom, creation, u"Bob"_s), u"Bob"_s);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Cet utilisateur existe déjà"_s);
    EXPECT_EQ(Fiche->Presentateur().NombreLignes(), 3);
}
// While the box of a refused creation shows, the creation row behind it shows what was typed in
// each of its cells: the login refused, or the login, the name and the first name refused with
// "Cet utilisateur existe déjà", rather than an empty cell where the input was.
TEST_F(EcranListeUtilisateurs, ARefusedCreationsBoxShowsWhatWasTypedBehindIt)
{
    Montrer();
    const int32_t creation = LigneCreation();
    ASSERT_GE(creation, 0);
    TZubStringList& l = Fiche->Liste().Liste();
    TZubWidgetListe& grille = Fiche->Liste().Grille();
    // The dark pixels of the creation row's cell of ACol as the grid paints it now.
    const auto encre = [&](TypeColonneUtilisateur ACol) {
        int colonne = -1;
        for (int c = 0; c < l.ColCount(); ++c)
            if (l.GetNumColParRangAffiche(c + 1) == int32_t(ACol) + 1)
                colonne = c;
        if (colonne < 0)
            return -1;
        const QImage image = Capturer(*grille.viewport());
        const QRect cellule = l.RectangleCellule(colonne, creation).adjusted(2, 2, -2, -2) & image.rect();
        int n = 0;
        for (int y = cellule.top(); y <= cellule.bottom(); ++y)
            for (int x = cellule.left(); x <= cellule.right(); ++x)
                if (qGray(image.pixel(x, y)) < 110)
                    ++n;
        return n;
    };
    std::vector<std::pair<QString, std::vector<int>>> vus;
    Messages().AuMessage = [&](const TGestionMessagesFactice::TypeMessage& AMessage) {
        vus.emplace_back(AMessage.Texte, std::vector<int>{encre(TypeColonneUtilisateur::Login),
                                                          encre(TypeColonneUtilisateur::Nom),
                                                          encre(TypeColonneUtilisateur::Prenom)});
    };
    bool continuer = false;
    EXPECT_EQ(SaisirAvecRetour(TypeColonneUtilisateur::Login, creation, u"Bob"_s, continuer), u"Bob"_s);
    EXPECT_EQ(SaisirAvecRetour(TypeColonneUtilisateur::Login, creation, u"martin2"_s, continuer), QString());
    EXPECT_EQ(SaisirAvecRetour(TypeColonneUtilisateur::Nom, creation, u"Martin"_s, continuer), QString());
    EXPECT_EQ(SaisirAvecRetour(TypeColonneUtilisateur::Prenom, creation, u"Bob"_s, continuer), u"Bob"_s);
    Messages().AuMessage = nullptr;
    ASSERT_EQ(vus.size(), 2u);
    EXPECT_EQ(vus[0].first, u"Identifiant déjà existant"_s);
    EXPECT_GT(vus[0].second[0], 0) << "login";
    EXPECT_EQ(vus[1].first, u"Cet utilisateur existe déjà"_s);
    EXPECT_GT(vus[1].second[0], 0) << "login";
    EXPECT_GT(vus[1].second[1], 0) << "name";
    EXPECT_GT(vus[1].second[2], 0) << "first name";
}
} // namespace
