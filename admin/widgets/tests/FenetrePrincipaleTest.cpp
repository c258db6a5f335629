// The main window, the login, the password change and the about box as they show: the window
// locked (the picture over the tabs) and unlocked on the plannings display, the login in
// super-user mode, the password dialog in states 1 and 3, and the about box.

#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/DialogueArrondi.h"
#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "admin/widgets/FicheProfilsUtilisateurs.h"
#include "admin/widgets/FichesAffichage.h"
#include "admin/widgets/FormServeurLicences.h"
#include "admin/widgets/MenuFenetrePrincipale.h"
#include "admin/widgets/tests/VerrouFenetreEssai.h"
#include "controller/KxServeur.h"
#include "controller/PaysDistribution.h"
#include "controller/VerrouillageAdmin.h"
#include "controller/tests/ServeurFactice.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "serialisation/InvocateurMultiple.h"
#include "skin/model/KXGroupeDeTravail.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

const QString DossierReferences = u"admin/widgets"_s;

class EcransFenetre : public BaseAdminEssai, protected TVerrouFenetreEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        BaseAdminEssai::SetUp();
        TIdentificationAdministrateur::OublierLoginMemorise();
        OuvrirVerrou(BaseAdminEssai::Dossier.filePath(u"p.xcfg"_s));
    }
    void TearDown() override
    {
        Fenetre.reset();
        FermerVerrou();
        TIdentificationAdministrateur::OublierLoginMemorise();
        BaseAdminEssai::TearDown();
    }
    void CreerFenetre()
    {
        TypeServicesFenetrePrincipale s = Services();
        Fenetre = std::make_unique<TFormServeurLicences>(s);
        Fenetre->SetIdentification([this](QWidget*, bool AMode, uint32_t& AUtilisateur) {
            Modes.push_back(AMode);
            AUtilisateur = Reponse;
            return Reponse != 0;
        });
        Fenetre->resize(800, 520);
        Fenetre->show();
        QCoreApplication::processEvents();
    }
    // The window started and unlocked by the super user, active; its start/stop button.
    QWidget* OuvrirSessionActive()
    {
        CreerFenetre();
        Reponse = Spr;
        Fenetre->Presentateur().ApresDemarrage();
        QApplication::setActiveWindow(Fenetre.get());
        QCoreApplication::processEvents();
        return Enfant<QWidget>(*Fenetre, u"ButtonArretDemarrage"_s);
    }
    template <class T>
    T* Enfant(QWidget& AParent, const QString& ANom)
    {
        T* t = AParent.findChild<T*>(ANom);
        EXPECT_NE(t, nullptr) << ANom.toStdString();
        return t;
    }
    // Without the caret, which blinks.
    static QImage Image(QWidget& AWidget)
    {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        return Capturer(AWidget);
    }
    static void Entree(QWidget* AWidget)
    {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QCoreApplication::sendEvent(AWidget, &appui);
    }
    TGraphicTab* OngletGraphique(const QString& AId)
    {
        TKXControleOngletsEtAffichages* bande = Fenetre->ControleOnglets();
        return bande->GetGraphicsObjetAffichage(Fenetre->GroupeDeTravail()->GetOnglets()->GetItemFromID(AId));
    }
    QString OngletCourant() const
    {
        TOnglet* o = Fenetre->GroupeDeTravail()->GetOnglets()->OngletCourant();
        return o ? o->ID : QString();
    }
    QString AffichageCourant() const
    {
        TOnglet* o = Fenetre->GroupeDeTravail()->GetOnglets()->OngletCourant();
        TAffichage* a = o ? o->GetAffichages()->AffichageCourant() : nullptr;
        return a ? a->ID : QString();
    }
    // The strip's buttons are made once the event that changed the display has returned.
    TKXFlatBoutonImageOptim* BoutonAffichage(const QString& AAffichage)
    {
        QCoreApplication::processEvents();
        TOnglet* o = Fenetre->GroupeDeTravail()->GetOnglets()->OngletCourant();
        return Fenetre->ControleOnglets()->GetBoutonAffichage(o->GetAffichages()->GetItemFromID(AAffichage));
    }
    static void Taper(TKXbsSkinEdit* AEdit, const QString& ATexte)
    {
        AEdit->setText(ATexte);
        Q_EMIT AEdit->textEdited(ATexte);
    }

    std::unique_ptr<TFormServeurLicences> Fenetre;
    uint32_t Reponse = 0;
    std::vector<bool> Modes;
};

// The strip makes another tab current, without asking, when it gets a current one it counts as
// inactive, and activates it: the window starts on its first tab, the strip and the presenter
// alike, under the picture and the login, with no screen made before anyone logged in.
TEST_F(EcransFenetre, TheWindowStartsOnItsFirstTab)
{
    CreerFenetre();
    EXPECT_EQ(OngletCourant(), u"PLANGS"_s);
    EXPECT_EQ(Fenetre->Presentateur().OngletCourant(), u"PLANGS"_s);
    // The lock opens only at the start step: until then no screen is made, the picture covers.
    ASSERT_FALSE(Verrou->EstVerrouille());
    EXPECT_EQ(
        Fenetre->findChild<QWidget*>(u"SkinPanelArrondi"_s)->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly),
        nullptr);
    EXPECT_TRUE(Enfant<QWidget>(*Fenetre, u"PanelControleurVerrouille"_s)->isVisible());
    std::vector<QString> pendantLogin;
    Fenetre->SetIdentification([&](QWidget*, bool, uint32_t&) {
        pendantLogin = {OngletCourant(), Fenetre->Presentateur().OngletCourant()};
        return false;
    });
    Fenetre->Presentateur().ApresDemarrage();
    EXPECT_EQ(pendantLogin, (std::vector<QString>{u"PLANGS"_s, u"PLANGS"_s}));
    EXPECT_EQ(OngletCourant(), u"PLANGS"_s);
}

TEST_F(EcransFenetre, TheWindowUnlockedOnThePlanningsThenLockedUnderThePicture)
{
    CreerFenetre();
    Reponse = Spr;
    Fenetre->Presentateur().ApresDemarrage();
    QCoreApplication::processEvents();
    EXPECT_EQ(Modes, std::vector<bool>{true});
    EXPECT_TRUE(Actif);
    EXPECT_TRUE(Fenetre->windowTitle().endsWith(u" connecté"_s)) << Fenetre->windowTitle().toStdString();
    EXPECT_EQ(Enfant<QLabel>(*Fenetre, u"LabelTitre"_s)->text(), u"Contrôleur ORVENTA activé"_s);
    EXPECT_EQ(Enfant<TKXbsSkinButton>(*Fenetre, u"ButtonArretDemarrage"_s)->Caption(), u"Désactiver le contrôleur"_s);
    EXPECT_NE(Fenetre->findChild<QWidget*>(u"TFrameListeServeursPlanning"_s), nullptr);
    EXPECT_FALSE(Enfant<QWidget>(*Fenetre, u"PanelControleurVerrouille"_s)->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(Fenetre->ControleOnglets()->BoutonsAffichages().size(), 1u);
    EXPECT_TRUE(ComparerReference(Image(*Fenetre), DossierReferences, u"fenetre-deverrouillee"_s));

    Fenetre->Presentateur().ClicVerrou();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Verrou->EstVerrouille());
    EXPECT_EQ(Fenetre->findChild<QWidget*>(u"TFrameListeServeursPlanning"_s), nullptr);
    EXPECT_TRUE(Enfant<QWidget>(*Fenetre, u"PanelControleurVerrouille"_s)->isVisible());
    EXPECT_EQ(Fenetre->windowTitle(), u"ORVENTA Contrôleur"_s);
    EXPECT_TRUE(ComparerReference(Image(*Fenetre), DossierReferences, u"fenetre-verrouillee"_s));
}

TEST_F(EcransFenetre, ClickingASettingsTabWhileLockedAsksTheSuperUser)
{
    CreerFenetre();
    Fenetre->Presentateur().ApresDemarrage();
    Modes.clear();
    Reponse = Spr;
    OngletGraphique(u"PRM_CNX"_s)->Cliquer();
    EXPECT_EQ(Modes, std::vector<bool>{true});
    EXPECT_EQ(OngletCourant(), u"PRM_CNX"_s);
    EXPECT_NE(Fenetre->findChild<QWidget*>(u"TFicheParametresControleur"_s), nullptr);
}

// What a click on the strip does, by who is logged in and what the login answers: the strip
// asks the presenter, and comes back to what the presenter holds whatever the answer.
TEST_F(EcransFenetre, TheStripsClicksGoThroughTheAccessCheck)
{
    enum Qui { Personne, Super, Potentiel };
    struct Cas
    {
        const char* Nom;
        Qui Connecte; // Personne: the screens locked
        const char16_t* Onglet;
        Qui Reponse; // the login's answer; Personne: cancelled
        std::vector<bool> Modes;
        const char16_t* OngletApres;
        const char16_t* Fiche; // the screen shown after, null for none
        bool OngletActif;
    };
    const Cas cas[] = {
        {"locked, users tab, potential administrator logs in",
         Personne,
         u"UTLS",
         Potentiel,
         {false},
         u"UTLS",
         u"TFicheListeUtilisateurs",
         true},
        {"locked, users tab, login cancelled", Personne, u"UTLS", Personne, {false}, u"PLANGS", nullptr, true},
        {"locked, security tab asks the super user",
         Personne,
         u"PRM_SECR",
         Super,
         {true},
         u"PRM_SECR",
         u"TFicheParametreSecuriteClientServeur",
         true},
        {"potential administrator, settings tab inactive",
         Potentiel,
         u"PRM_CNX",
         Personne,
         {},
         u"PLANGS",
         u"TFrameListeServeursPlanning",
         false},
        {"potential administrator, users tab",
         Potentiel,
         u"UTLS",
         Personne,
         {},
         u"UTLS",
         u"TFicheListeUtilisateurs",
         true},
        {"super user, settings tab", Super, u"PRM_CNX", Personne, {}, u"PRM_CNX", u"TFicheParametresControleur", true},
    };
    const auto numero = [this](Qui A) { return A == Super ? Spr : A == Potentiel ? AdminPotentiel : 0u; };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        CreerFenetre();
        Reponse = Spr;
        Fenetre->Presentateur().ApresDemarrage();
        // A user's rights on the tabs are read when the screens unlock.
        Verrou->SetVerrouille(true);
        if (c.Connecte != Personne) {
            Verrou->SetNumeroUtilisateur(numero(c.Connecte));
            // The unlock shows nothing by itself.
            (void)Fenetre->Presentateur().ReafficherAffichageCourant(false);
        }
        QCoreApplication::processEvents();
        Modes.clear();
        Reponse = numero(c.Reponse);
        TGraphicTab* onglet = OngletGraphique(QString::fromUtf16(c.Onglet));
        ASSERT_NE(onglet, nullptr);
        EXPECT_EQ(onglet->isEnabled(), c.OngletActif);
        onglet->Cliquer();
        QCoreApplication::processEvents();
        EXPECT_EQ(Modes, c.Modes);
        EXPECT_EQ(OngletCourant(), QString::fromUtf16(c.OngletApres));
        EXPECT_EQ(Fenetre->Presentateur().OngletCourant(), QString::fromUtf16(c.OngletApres));
        QWidget* fiche = Fenetre->findChild<QWidget*>(u"SkinPanelArrondi"_s)
                             ->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(fiche ? fiche->objectName() : QString(), c.Fiche ? QString::fromUtf16(c.Fiche) : QString());
        Fenetre.reset();
    }
}

// Where the keys go when the window changes its screen and when an in-place input ends: to the
// screen's list, as in any grid. Left to the window, they went to its first control, the
// start/stop button, and the next Return stopped the controller without a question.
TEST_F(EcransFenetre, TheKeysStayInTheListAfterAScreenChangeAndAfterAnInput)
{
    QWidget* bouton = OuvrirSessionActive();
    ASSERT_TRUE(Actif);
    const auto grilleDe = [this](const QString& AFiche) -> QWidget* {
        QWidget* fiche = Fenetre->findChild<QWidget*>(AFiche);
        if (auto* f = dynamic_cast<TFrameListeServeursPlanning*>(fiche))
            return &f->Liste().Grille();
        if (auto* f = dynamic_cast<TFicheListeUtilisateurs*>(fiche))
            return &f->Liste().Grille();
        if (auto* f = dynamic_cast<TFicheProfilsUtilisateurs*>(fiche))
            return &f->ListeProfils()->Grille();
        return nullptr;
    };
    // The first row of the screen's list selected, then Return where the keys go: on the list,
    // the row's input opens over the cell and AFin ends it.
    const auto saisirLigne = [&grilleDe](const QString& AFiche, std::function<void(QLineEdit&)> AFin) {
        auto* grille = dynamic_cast<TZubWidgetListe*>(grilleDe(AFiche));
        ASSERT_NE(grille, nullptr);
        grille->Liste().ViderSelection();
        ASSERT_TRUE(grille->Liste().SelectionnerLigne(1));
        bool ouverte = false;
        QTimer::singleShot(0, grille, [grille, AFin, &ouverte] {
            QLineEdit* editeur = nullptr;
            for (QLineEdit* e : grille->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    editeur = e;
            if (editeur == nullptr)
                return;
            ouverte = true;
            AFin(*editeur);
        });
        Entree(QApplication::focusWidget());
        QCoreApplication::processEvents();
        EXPECT_TRUE(ouverte) << "Return opens the row's input";
    };
    const auto echap = [](QLineEdit& AEditeur) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&AEditeur, &e);
    };
    const auto renommer = [](QLineEdit& AEditeur) {
        AEditeur.setText(u"Planning renommé"_s);
        Entree(&AEditeur);
    };
    struct Etape
    {
        const char* Nom;
        std::function<void()> Action;
        QString Fiche;
    };
    const Etape etapes[] = {
        {"a click on the users tab", [this] { OngletGraphique(u"UTLS"_s)->Cliquer(); }, u"TFicheListeUtilisateurs"_s},
        {"an input on an existing row ended by Escape", [&] { saisirLigne(u"TFicheListeUtilisateurs"_s, echap); },
         u"TFicheListeUtilisateurs"_s},
        {"an input on an existing row ended by Return",
         [&] { saisirLigne(u"TFicheListeUtilisateurs"_s, [](QLineEdit& AEditeur) { Entree(&AEditeur); }); },
         u"TFicheListeUtilisateurs"_s},
        {"a click on a display's picture",
         [this] { Fenetre->ControleOnglets()->ClicBoutonAffichage(BoutonAffichage(u"LST_PRF_UTIL"_s)); },
         u"TFicheProfilsUtilisateurs"_s},
        {"a click on the plannings tab", [this] { OngletGraphique(u"PLANGS"_s)->Cliquer(); },
         u"TFrameListeServeursPlanning"_s},
        {"a planning renamed", [&] { saisirLigne(u"TFrameListeServeursPlanning"_s, renommer); },
         u"TFrameListeServeursPlanning"_s},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.Nom);
        e.Action();
        QCoreApplication::processEvents();
        QWidget* grille = grilleDe(e.Fiche);
        ASSERT_NE(grille, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), grille)
            << (QApplication::focusWidget() == bouton ? "on the start/stop button" : "elsewhere");
        // The window active again (a box closed, another window left) gives them back to it.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(Fenetre.get());
        EXPECT_EQ(QApplication::focusWidget(), grille);
        EXPECT_TRUE(Actif);
    }
}

// No single key stops the controller, whatever came before it: an input left open or not, a
// dialog closed before or not, the window left for another and activated again. The keys a
// person's keyboard sends go where the focus is; twice, so that a key that ended an input is
// followed by one on wherever the keys went next.
TEST_F(EcransFenetre, NoStrayKeyStopsTheControllerWhateverCameBefore)
{
    QWidget* bouton = OuvrirSessionActive();
    ASSERT_TRUE(Actif);
    QWidget autre;
    autre.setObjectName(u"AutreFenetre"_s);
    autre.resize(100, 80);
    const auto editeurOuvert = [this]() -> QLineEdit* {
        auto* fiche = Fenetre->findChild<TFicheListeUtilisateurs*>(u"TFicheListeUtilisateurs"_s);
        if (fiche == nullptr)
            return nullptr;
        for (QLineEdit* e : fiche->Liste().Grille().viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    // An input runs its own loop: one that a key opens is ended by Escape from inside it.
    const auto echapperSaisie = [&editeurOuvert] {
        if (QLineEdit* editeur = editeurOuvert()) {
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(editeur, &echap);
        }
    };
    const auto taper = [&echapperSaisie](Qt::Key ATouche) {
        QWidget* cible = QApplication::focusWidget();
        if (cible == nullptr)
            return;
        const QString texte = ATouche == Qt::Key_Return ? u"\r"_s : u" "_s;
        QTimer::singleShot(0, cible, echapperSaisie);
        QKeyEvent appui(QEvent::KeyPress, ATouche, Qt::NoModifier, texte);
        QCoreApplication::sendEvent(cible, &appui);
        QCoreApplication::processEvents();
        if (QWidget* apres = QApplication::focusWidget()) {
            QTimer::singleShot(0, apres, echapperSaisie);
            QKeyEvent relache(QEvent::KeyRelease, ATouche, Qt::NoModifier, texte);
            QCoreApplication::sendEvent(apres, &relache);
        }
        QCoreApplication::processEvents();
    };
    for (const bool dialogue : {false, true})
        for (const bool saisie : {false, true})
            for (const bool bascule : {false, true})
                for (const Qt::Key touche : {Qt::Key_Return, Qt::Key_Space}) {
                    SCOPED_TRACE(std::string(dialogue ? "dialog, " : "") + (saisie ? "input open, " : "") +
                                 (bascule ? "window switch, " : "") + (touche == Qt::Key_Return ? "Return" : "Space"));
                    OngletGraphique(u"PLANGS"_s)->Cliquer();
                    QCoreApplication::processEvents();
                    OngletGraphique(u"UTLS"_s)->Cliquer();
                    QCoreApplication::processEvents();
                    auto* fiche = Fenetre->findChild<TFicheListeUtilisateurs*>(u"TFicheListeUtilisateurs"_s);
                    ASSERT_NE(fiche, nullptr);
                    if (dialogue) {
                        // A dialog of the window's, closed by its Escape; the window active again
                        // as a screen without a window manager leaves it.
                        QDialog boite(Fenetre.get());
                        QTimer::singleShot(0, &boite, [&boite] {
                            QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                            QCoreApplication::sendEvent(&boite, &e);
                        });
                        boite.exec();
                        QApplication::setActiveWindow(Fenetre.get());
                        QCoreApplication::processEvents();
                    }
                    const auto suite = [&] {
                        if (bascule) {
                            autre.show();
                            QApplication::setActiveWindow(&autre);
                            QCoreApplication::processEvents();
                            QApplication::setActiveWindow(Fenetre.get());
                            QCoreApplication::processEvents();
                        }
                        for (int i = 0; i < 2; ++i) {
                            taper(touche);
                            EXPECT_NE(QApplication::focusWidget(), bouton) << "key " << i + 1;
                            EXPECT_TRUE(Actif) << "key " << i + 1;
                        }
                        echapperSaisie();
                        autre.hide();
                    };
                    if (saisie) {
                        fiche->Liste().Liste().ViderSelection();
                        ASSERT_TRUE(fiche->Liste().Liste().SelectionnerLigne(1));
                        fiche->Liste().Grille().setFocus(Qt::MouseFocusReason);
                        bool ouverte = false;
                        QTimer::singleShot(0, fiche, [&] {
                            ouverte = editeurOuvert() != nullptr;
                            suite();
                        });
                        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
                        QCoreApplication::sendEvent(&fiche->Liste().Grille(), &f2);
                        QCoreApplication::processEvents();
                        EXPECT_TRUE(ouverte) << "F2 opens the row's input";
                    } else {
                        suite();
                    }
                    ASSERT_TRUE(Actif) << "the controller stopped";
                }
    // A control that had the keys hides while the window is away: once active again, the window
    // hands them along its chain, whose next stop after the screen's last control is the button.
    {
        OngletGraphique(u"UTLS"_s)->Cliquer();
        QCoreApplication::processEvents();
        auto* dernier = Fenetre->findChild<QWidget*>(u"BtnImportAscii"_s);
        ASSERT_NE(dernier, nullptr);
        dernier->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), dernier);
        autre.show();
        QApplication::setActiveWindow(&autre);
        dernier->hide();
        QApplication::setActiveWindow(Fenetre.get());
        QCoreApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), bouton) << "a hidden control's keys";
        taper(Qt::Key_Space);
        EXPECT_TRUE(Actif);
        dernier->show();
        autre.hide();
        QApplication::setActiveWindow(Fenetre.get());
    }
    // A program that hands the button the focus does not make it the person's choice either.
    bouton->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(QApplication::focusWidget(), bouton);
    // The person still reaches it: by Tab, and then it keeps the keys across a switch.
    for (int i = 0; i < 40 && QApplication::focusWidget() != bouton; ++i) {
        QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : Fenetre.get();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(cible, &tab);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(QApplication::focusWidget(), bouton)
        << "Tab reaches the button, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    autre.show();
    QApplication::setActiveWindow(&autre);
    QApplication::setActiveWindow(Fenetre.get());
    EXPECT_EQ(QApplication::focusWidget(), bouton);
}

TEST_F(EcransFenetre, ADisplayButtonShowsItsScreenAndARefusedOneStaysUnpressed)
{
    CreerFenetre();
    Reponse = Spr;
    Fenetre->Presentateur().ApresDemarrage();
    OngletGraphique(u"UTLS"_s)->Cliquer();
    QCoreApplication::processEvents();
    EXPECT_EQ(Fenetre->ControleOnglets()->BoutonsAffichages().size(), 3u);
    TKXFlatBoutonImageOptim* profils = BoutonAffichage(u"LST_PRF_UTIL"_s);
    ASSERT_NE(profils, nullptr);
    EXPECT_EQ(profils->toolTip(), u"Afficher les profils d'utilisation"_s);
    Fenetre->ControleOnglets()->ClicBoutonAffichage(profils);
    EXPECT_EQ(AffichageCourant(), u"LST_PRF_UTIL"_s);
    EXPECT_EQ(Fenetre->Presentateur().AffichageCourant(u"UTLS"_s), u"LST_PRF_UTIL"_s);
    EXPECT_NE(Fenetre->findChild<QWidget*>(u"TFicheProfilsUtilisateurs"_s), nullptr);
    EXPECT_TRUE(BoutonAffichage(u"LST_PRF_UTIL"_s)->GetEnfonce());

    // Locked, the display asks its tab's login; cancelled, the pressed button goes back.
    Verrou->SetVerrouille(true);
    QCoreApplication::processEvents();
    Reponse = 0;
    Modes.clear();
    TKXFlatBoutonImageOptim* affectations = BoutonAffichage(u"AFF_UTL"_s);
    ASSERT_NE(affectations, nullptr);
    affectations->SetEnfonce(true);
    Fenetre->ControleOnglets()->ClicBoutonAffichage(affectations);
    EXPECT_EQ(Modes, std::vector<bool>{false});
    EXPECT_EQ(AffichageCourant(), u"LST_PRF_UTIL"_s);
    EXPECT_TRUE(BoutonAffichage(u"LST_PRF_UTIL"_s)->GetEnfonce());
    EXPECT_EQ(Fenetre->findChild<QWidget*>(u"TFicheListesAffectationUtilisateurs"_s), nullptr);
}

// The profiles screen in the window of its usual size and in lower ones: the automatic
// disconnection box stays whole inside the rounded panel that shows the screen.
TEST_F(EcransFenetre, TheProfilesScreenKeepsItsDisconnectionBoxInTheWindow)
{
    CreerFenetre();
    Reponse = Spr;
    Fenetre->Presentateur().ApresDemarrage();
    OngletGraphique(u"UTLS"_s)->Cliquer();
    QCoreApplication::processEvents();
    TKXFlatBoutonImageOptim* profils = BoutonAffichage(u"LST_PRF_UTIL"_s);
    ASSERT_NE(profils, nullptr);
    Fenetre->ControleOnglets()->ClicBoutonAffichage(profils);
    QCoreApplication::processEvents();
    auto* fiche = Fenetre->findChild<TFicheProfilsUtilisateurs*>(u"TFicheProfilsUtilisateurs"_s);
    ASSERT_NE(fiche, nullptr);
    fiche->SelectionnerProfil(GroupeModification);
    QWidget* panneau = Enfant<QWidget>(*Fenetre, u"SkinPanelArrondi"_s);
    for (const QSize taille : {QSize(900, 620), QSize(800, 520), QSize(900, 480)}) {
        SCOPED_TRACE(taille.height());
        Fenetre->resize(taille);
        QCoreApplication::processEvents();
        QWidget* boite = Enfant<QWidget>(*fiche, u"GBDeconnexionAutomatique"_s);
        ASSERT_NE(boite, nullptr);
        EXPECT_TRUE(boite->isVisible());
        const QRect dansPanneau(boite->mapTo(panneau, QPoint(0, 0)), boite->size());
        EXPECT_TRUE(panneau->rect().contains(dansPanneau)) << dansPanneau.y() << "+" << dansPanneau.height();
        const QRect dansFenetre(boite->mapTo(Fenetre.get(), QPoint(0, 0)), boite->size());
        EXPECT_LE(dansFenetre.bottom(), Fenetre->height() - 1);
        // Its check box, the delay and the end of the sentence within it.
        for (const char16_t* nom :
             {u"CBDeconnexionAutomatique", u"EditDelaiDeconnexion", u"LabelFinDeconnexionAutomatique"}) {
            QWidget* w = boite->findChild<QWidget*>(QString::fromUtf16(nom));
            ASSERT_NE(w, nullptr) << QString::fromUtf16(nom).toStdString();
            EXPECT_TRUE(boite->rect().contains(w->geometry())) << QString::fromUtf16(nom).toStdString();
        }
    }
}

TEST_F(EcransFenetre, AFiledScreenTakesThePlaceholdersPlaceAndIsGivenTheWindowsContext)
{
    const QString classe = u"TFrameListeServeursPlanning"_s;
    const TypeServicesFenetrePrincipale* servicesRecus = nullptr;
    QWidget* parentRecu = nullptr;
    EnregistrerFicheAffichage(classe, [&](const TContexteFiche& AContexte) {
        servicesRecus = AContexte.Services;
        parentRecu = AContexte.Parent;
        auto* ecran = new QLabel(u"ecran depose"_s);
        ecran->setObjectName(u"EcranDepose"_s);
        return ecran;
    });
    CreerFenetre();
    Reponse = Spr;
    Fenetre->Presentateur().ApresDemarrage();
    QCoreApplication::processEvents();
    RetirerFicheAffichage(classe);

    auto* ecran = Fenetre->findChild<QLabel*>(u"EcranDepose"_s);
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->parentWidget(), parentRecu);
    EXPECT_NE(servicesRecus, nullptr);
    EXPECT_EQ(Fenetre->findChild<QWidget*>(classe), nullptr) << "the placeholder stays away";

    // Once the maker is withdrawn, the next display falls back to the placeholder.
    Fenetre->Presentateur().ClicVerrou();
    QCoreApplication::processEvents();
    EXPECT_EQ(Fenetre->findChild<QLabel*>(u"EcranDepose"_s), nullptr);
}

class TEcranActualise : public QLabel, public IActualisable
{
public:
    void Actualiser() override { ++Actualisations; }
    int Actualisations = 0;
};

// The server given to the window: its notifications reach the screen shown and the state line.
TEST_F(EcransFenetre, TheServerGivenToTheWindowRefreshesTheScreenShown)
{
    const QString classe = u"TFrameListeServeursPlanning"_s;
    TEcranActualise* ecran = nullptr;
    EnregistrerFicheAffichage(classe, [&](const TContexteFiche&) { return ecran = new TEcranActualise; });
    Ref<TServeurFactice> serveur = CreerRef<TServeurFactice>();
    CreerFenetre();
    Fenetre->SetServeur(serveur.get());
    Reponse = Spr;
    Fenetre->Presentateur().ApresDemarrage();
    RetirerFicheAffichage(classe);
    ASSERT_NE(ecran, nullptr);
    const int avant = ecran->Actualisations;
    TGestionnaireInvocateursMultiples* g = serveur->GetGestionnaireInvocateurs();
    g->GetInvocateur(TypeInfo<TEvenementChangementsClientsConnectes>())
        ->GetInvocation<TEvenementChangementsClientsConnectes>()(TypeGenreChangementClientsConnectes{},
                                                                 TypeTableauInfosConnexions{});
    EXPECT_EQ(ecran->Actualisations, avant + 1);
    Actif = false;
    g->GetInvocateur(TypeInfo<TEvenementChangementActivationTcp>())
        ->GetInvocation<TEvenementChangementActivationTcp>()(false);
    EXPECT_EQ(Enfant<QLabel>(*Fenetre, u"LabelTitre"_s)->text(), u"Contrôleur ORVENTA désactivé"_s);
    Fenetre.reset();
}

TEST_F(EcransFenetre, TheMenuBarWaitsForTheStartUpAndShowsTheUpdateCommandsWhenAsked)
{
    CreerFenetre();
    QStringList menus;
    for (QAction* a : Fenetre->MainMenu()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus.mid(0, 4), (QStringList{u"Fichier"_s, u"Internet"_s, u"Assistance"_s, u"?"_s}));
    EXPECT_FALSE(Fenetre->MenuFichier()->isEnabled()) << "enabled by the start-up step";
    EXPECT_FALSE(Fenetre->MenuAssistance()->isEnabled()) << "enabled by the start-up step";
    EXPECT_TRUE(Fenetre->MenuAide()->isEnabled());
    EXPECT_EQ(Enfant<QLabel>(*Fenetre, u"LabelEtatServiceWindows"_s)->text(), u"Lancé manuellement"_s);

    auto* majAuto = Enfant<QAction>(*Fenetre, u"CmdActiverDesactiverMAJAuto"_s);
    auto* maj = Enfant<QAction>(*Fenetre, u"CmdMAJOV"_s);
    EXPECT_FALSE(maj->isVisible());
    Fenetre->MettreAJourCommandesMAJ(true, u"Désactiver la mise à jour automatique"_s);
    EXPECT_TRUE(majAuto->isVisible());
    EXPECT_EQ(majAuto->text(), u"Désactiver la mise à jour automatique"_s);
    EXPECT_TRUE(maj->isVisible());
    Fenetre->MettreAJourCommandesMAJ(false, QString());
    EXPECT_FALSE(majAuto->isVisible());
    EXPECT_TRUE(Fenetre->MenuAssistance()->menuAction()->isVisible()) << "the menu holds more than the update";
}

// The menu asks the window's own check: the login of the right mode while locked, the
// connected user's kind once unlocked, and a refused login leaves the command undone.
TEST_F(EcransFenetre, MenuCommandsPassTheWindowsAccessCheck)
{
    CreerFenetre();
    TMenuFenetrePrincipale& menu = Fenetre->MenuPrincipal();
    QStringList executees;
    for (const QString& c : {u"CmdModifierMotDePasse"_s, u"CmdParcourirBaseProfils"_s, u"CmdApropos"_s})
        menu.DefinirEffet(c, [&executees, c] { executees << c; });
    Verrou->SetVerrouille(true);

    Reponse = 0;
    menu.Executer(u"CmdModifierMotDePasse"_s);
    menu.Executer(u"CmdParcourirBaseProfils"_s);
    menu.Executer(u"CmdApropos"_s);
    EXPECT_EQ(Modes, (std::vector<bool>{false, true})) << "administrator mode, then super-user mode";
    EXPECT_EQ(executees, QStringList{u"CmdApropos"_s});

    executees.clear();
    Modes.clear();
    Reponse = Spr;
    menu.Executer(u"CmdParcourirBaseProfils"_s);
    EXPECT_EQ(Modes, std::vector<bool>{true});
    EXPECT_EQ(executees, QStringList{u"CmdParcourirBaseProfils"_s});
    ASSERT_FALSE(Verrou->EstVerrouille());
    Modes.clear();
    menu.Executer(u"CmdModifierMotDePasse"_s);
    EXPECT_TRUE(Modes.empty()) << "an open session asks nobody";
    EXPECT_EQ(executees.size(), 2);
}

// The launch shows the commands without a caption: the window takes it from the user's switch.
TEST_F(EcransFenetre, UpdateCommandsShownWithoutCaptionFollowTheUsersSwitch)
{
    bool majAutomatique = false;
    TypeServicesFenetrePrincipale s = Services();
    s.LireMAJAutomatique = [&majAutomatique] { return majAutomatique; };
    Fenetre = std::make_unique<TFormServeurLicences>(s);
    auto* majAuto = Enfant<QAction>(*Fenetre, u"CmdActiverDesactiverMAJAuto"_s);
    for (const auto& [active, legende] : {std::pair{false, u"Activer la mise à jour automatique"_s},
                                          std::pair{true, u"Désactiver la mise à jour automatique"_s}}) {
        majAutomatique = active;
        Fenetre->MettreAJourCommandesMAJ(true, QString());
        EXPECT_EQ(majAuto->text(), legende) << active;
    }
    Fenetre->MettreAJourCommandesMAJ(false, QString());
    EXPECT_EQ(majAuto->text(), u"Désactiver la mise à jour automatique"_s) << "hidden, the caption is left";
}

TEST_F(EcransFenetre, TheLoginInSuperUserMode)
{
    TPasswordDlgSkinee dialogue;
    dialogue.Preparer(u"SPR"_s, true, QString());
    dialogue.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogue.EditLogin()->isEnabled());
    EXPECT_EQ(dialogue.EditLogin()->text(), u"SPR"_s);
    EXPECT_EQ(dialogue.windowTitle(), u"Identification"_s);
    EXPECT_TRUE(ComparerReference(Image(dialogue), DossierReferences, u"identification-spr"_s));
}

TEST_F(EcransFenetre, ThePasswordDialogInStatesOneAndThree)
{
    TEcranMotDePasse ecran;
    ecran.Ouvrir();
    ecran.show();
    QCoreApplication::processEvents();
    auto* ancien = Enfant<TKXbsSkinEdit>(ecran, u"POldPassword"_s);
    auto* nouveau = Enfant<TKXbsSkinEdit>(ecran, u"PNewPassword"_s);
    auto* confirmation = Enfant<TKXbsSkinEdit>(ecran, u"PConfirmation"_s);
    auto* valider = Enfant<TKXbsSkinButton>(ecran, u"BValider"_s);
    EXPECT_EQ(ecran.Etat().Etat(), 1);
    EXPECT_FALSE(Enfant<QWidget>(ecran, u"PUserName"_s)->isEnabled());
    EXPECT_FALSE(nouveau->isEnabled());
    EXPECT_TRUE(ComparerReference(Image(ecran), DossierReferences, u"motdepasse-etat1"_s));

    Taper(ancien, u"Racine-2026"_s);
    EXPECT_FALSE(nouveau->isEnabled()) << "the right password lights nothing before it is validated";
    Entree(ancien);
    EXPECT_TRUE(nouveau->isEnabled());
    Taper(nouveau, u"Nouveau-2026"_s);
    Taper(confirmation, u"Nouveau-2026"_s);
    EXPECT_EQ(ecran.Etat().Etat(), 3);
    EXPECT_TRUE(valider->isEnabled());
    EXPECT_TRUE(ComparerReference(Image(ecran), DossierReferences, u"motdepasse-etat3"_s));
    Entree(confirmation);
    EXPECT_EQ(ecran.result(), int(QDialog::Accepted));
}

// Tab out of the current password checks it as Enter does: the right one lights the new fields
// and Tab lands in the first; a wrong one says so, spends a try and keeps the keys; an empty one
// is passed freely. A click on a greyed new password's field checks it as Tab does, the keys then
// going to the field clicked; none typed, the click does nothing.
TEST_F(EcransFenetre, LeavingTheCurrentPasswordByTabChecksIt)
{
    struct Cas
    {
        const char* Nom;
        QString Ancien;
        const char* Clic; // none: Tab
        bool Actifs;
        const char* Focus;
        int Messages;
    };
    const Cas cas[] = {
        {"the right one", u"Racine-2026"_s, nullptr, true, "PNewPassword", 0},
        {"a wrong one", u"faux"_s, nullptr, false, "POldPassword", 1},
        {"none", QString(), nullptr, false, "BAnnuler", 0},
        {"clicked: the right one, the new field", u"Racine-2026"_s, "PNewPassword", true, "PNewPassword", 0},
        {"clicked: the right one, the confirmation", u"Racine-2026"_s, "PConfirmation", true, "PConfirmation", 0},
        {"clicked: a wrong one", u"faux"_s, "PNewPassword", false, "POldPassword", 1},
        {"clicked: none", QString(), "PNewPassword", false, "POldPassword", 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Messages().Messages.clear();
        TEcranMotDePasse ecran;
        ecran.Ouvrir();
        ecran.show();
        QApplication::setActiveWindow(&ecran);
        QCoreApplication::processEvents();
        auto* ancien = Enfant<TKXbsSkinEdit>(ecran, u"POldPassword"_s);
        ASSERT_EQ(QApplication::focusWidget(), ancien);
        Taper(ancien, c.Ancien);
        if (c.Clic == nullptr) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(ancien, &tab);
        } else {
            auto* vise = Enfant<QWidget>(ecran, QString::fromLatin1(c.Clic));
            ASSERT_FALSE(vise->isEnabled());
            const QPointF centre(vise->rect().center());
            QMouseEvent appui(QEvent::MouseButtonPress, centre, vise->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(vise, &appui);
            QMouseEvent relache(QEvent::MouseButtonRelease, centre, vise->mapToGlobal(centre), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(vise, &relache);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(Enfant<QWidget>(ecran, u"PNewPassword"_s)->isEnabled(), c.Actifs);
        EXPECT_EQ(Enfant<QWidget>(ecran, u"PConfirmation"_s)->isEnabled(), c.Actifs);
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(c.Focus));
        ASSERT_EQ(int(Messages().Messages.size()), c.Messages);
        if (c.Messages > 0) {
            EXPECT_EQ(Messages().Messages[0].Texte, u"Mot de passe actuel incorrect !"_s);
        }
        EXPECT_EQ(ecran.Etat().EssaisRestants(), 3 - c.Messages);
    }
}

// The password change is cancelled every way a dialog is: a click on "Annuler", Enter on it
// once focused, and Escape in a field, whether fresh or once the current password was validated.
TEST_F(EcransFenetre, ThePasswordDialogIsCancelledByItsButtonEnterAndEscape)
{
    const auto presser = [](QWidget* ABouton) {
        const QPointF centre(ABouton->rect().center());
        QMouseEvent appui(QEvent::MouseButtonPress, centre, ABouton->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ABouton, &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, centre, ABouton->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ABouton, &relache);
    };
    struct Cas
    {
        const char* Nom;
        bool AncienValide;
        std::function<void(TEcranMotDePasse&)> Annuler;
    };
    const Cas cas[] = {
        {"clic", false, [&](TEcranMotDePasse& E) { presser(E.findChild<QWidget*>(u"BAnnuler"_s)); }},
        {"entree sur Annuler", false,
         [](TEcranMotDePasse& E) {
             auto* annuler = E.findChild<QWidget*>(u"BAnnuler"_s);
             annuler->setFocus();
             Entree(annuler);
         }},
        {"echap", false,
         [](TEcranMotDePasse& E) {
             QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(E.findChild<QWidget*>(u"POldPassword"_s), &echap);
         }},
        {"clic apres l'ancien", true, [&](TEcranMotDePasse& E) { presser(E.findChild<QWidget*>(u"BAnnuler"_s)); }},
        {"echap apres l'ancien", true,
         [](TEcranMotDePasse& E) {
             QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(E.findChild<QWidget*>(u"PNewPassword"_s), &echap);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TEcranMotDePasse ecran;
        bool joue = false;
        QTimer::singleShot(0, &ecran, [&] {
            // The test's main window shows too: the dialog is made the active one, as on a desktop.
            ecran.activateWindow();
            QCoreApplication::processEvents();
            if (c.AncienValide) {
                auto* ancien = Enfant<TKXbsSkinEdit>(ecran, u"POldPassword"_s);
                Taper(ancien, u"Racine-2026"_s);
                Entree(ancien);
                EXPECT_EQ(ecran.Etat().Etat(), 2);
            }
            joue = true;
            c.Annuler(ecran);
            if (ecran.isVisible())
                ecran.done(99); // still open: ended otherwise, so that the failure shows
        });
        ecran.exec();
        EXPECT_TRUE(joue);
        EXPECT_EQ(ecran.result(), int(QDialog::Rejected));
        EXPECT_EQ(ecran.Etat().Etat() >= 2, c.AncienValide);
    }
}

TEST_F(EcransFenetre, TheAboutBox)
{
    // The box as the program shows it: the distribution country is the one the program starts
    // with, Italy, so that the reference is what a person sees.
    ASSERT_EQ(GetPaysDistribution(), uint8_t(TypePaysDistribution::ITALIE));
    TAboutBox boite;
    boite.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Enfant<QLabel>(boite, u"Version"_s)->text(), u"Version réseau italienne"_s);
    EXPECT_EQ(ClientDialogue(boite)->size(), QSize(345, 620));
    auto* web = Enfant<QLabel>(boite, u"LabelWeb"_s);
    auto* libelle = Enfant<QLabel>(boite, u"Label1"_s);
    EXPECT_EQ(web->x(), libelle->x() + libelle->width() + 5);
    EXPECT_TRUE(ComparerReference(Image(boite), DossierReferences, u"apropos"_s));
}

// The rounded form draws each dialog's frame, but the dialog keeps its rules: the band's cross
// and Escape end it as cancelled, rather than hiding the form inside an empty dialog.
TEST_F(EcransFenetre, TheDialogsWearTheRoundedFormAndItsCrossCancelsThem)
{
    struct Cas
    {
        const char* Nom;
        std::function<std::unique_ptr<QDialog>()> Creer;
        QSize Client;
        bool ParEchap;
    };
    const Cas cas[] = {
        {"login", [] { return std::make_unique<TPasswordDlgSkinee>(); }, QSize(300, 150), true},
        {"password", [] { return std::make_unique<TEcranMotDePasse>(); }, QSize(340, 190), true},
        {"about", [] { return std::make_unique<TAboutBox>(); }, QSize(345, 620), true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::unique_ptr<QDialog> dialogue = c.Creer();
        auto* forme = dialogue->findChild<TKXSkinFormArrondie*>(u"FormeArrondie"_s);
        ASSERT_NE(forme, nullptr);
        EXPECT_EQ(ClientDialogue(*dialogue)->size(), c.Client);
        EXPECT_EQ(forme->BarreDeTitreSkin()->Caption(), dialogue->windowTitle());
        EXPECT_TRUE(dialogue->windowFlags().testFlag(Qt::FramelessWindowHint));
        QTimer::singleShot(0, forme, [&] {
            if (c.ParEchap) {
                QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(forme, &echap);
            } else {
                forme->close();
            }
        });
        EXPECT_EQ(dialogue->exec(), int(QDialog::Rejected));
        EXPECT_TRUE(forme->isVisibleTo(dialogue.get())) << "the form stays in its dialog for the next showing";
    }
}

} // namespace
