// The main menu on its own, over a plain window and scripted answers: the table, the access
// check before every command, the service commands' enabling and refusals, the update caption,
// and the commands installed by the libraries above the screens.

#include "admin/widgets/MenuFenetrePrincipale.h"
#include "platform/graphique/CouleursSysteme.h"
#include "tests/support/Rendu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

class MenuPrincipal : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override { CommandesMenuExternes() = {}; }
    void TearDown() override
    {
        Menu.reset();
        CommandesMenuExternes() = {};
    }

    // Every answer scripted; the test changes the fields before it makes the menu.
    void Creer()
    {
        TypeServicesMenuPrincipal s;
        s.VerifierAcces = [this](bool AAdministrateur, bool AReafficher) {
            Questions.emplace_back(AAdministrateur, AReafficher);
            return Accorde;
        };
        s.Verrouille = [this] { return Verrouille; };
        s.LanceParService = [this] { return Service; };
        s.ServicesSysteme.EtatServiceProduit = [this] { return Etat; };
        s.ServicesSysteme.IlExisteUnServiceProduit = [this] { return AutresServices; };
        s.MenuInterneVisible = [this] { return Interne; };
        s.SaisieEnCours = [this] { return Saisie; };
        s.LireMAJAutomatique = [this] { return MajAuto; };
        s.EcrireMAJAutomatique = [this](bool A) { MajAuto = A; };
        s.Quitter = [this] { ++Quitte; };
        s.PeutFermer = [this] {
            ++QuestionsFermeture;
            return Fermable;
        };
        s.LibelleEtatService = [this](const QString& A) { Libelle = A; };
        s.OuvrirConfigAdmin = [this](const TypeParamConfigAdminWindows& A) {
            Requetes.push_back(A);
            return OutilPresent;
        };
        s.AfficherErreur = [this](const QString& ATexte, const QString& ATitre) {
            Erreurs << ATexte + u" | "_s + ATitre;
        };
        s.OuvrirDossier = [this](const QString& A) { Dossiers << A; };
        Menu = std::make_unique<TMenuFenetrePrincipale>(&Fenetre, s);
    }
    QStringList Legendes(const QString& AMenu) const
    {
        QStringList l;
        for (QAction* a : Menu->Menu(AMenu)->actions())
            l << (a->isSeparator() ? u"-"_s : a->text());
        return l;
    }

    QWidget Fenetre;
    std::unique_ptr<TMenuFenetrePrincipale> Menu;
    std::vector<std::pair<bool, bool>> Questions;
    bool Accorde = true, Verrouille = false, Service = false, AutresServices = false, Interne = true, Saisie = false,
         MajAuto = false, OutilPresent = true;
    uint32_t Etat = 0;
    int Quitte = 0, QuestionsFermeture = 0;
    bool Fermable = false;
    QString Libelle;
    std::vector<TypeParamConfigAdminWindows> Requetes;
    QStringList Erreurs, Dossiers;
};

TEST_F(MenuPrincipal, TheTableInItsOrderWithItsCaptions)
{
    Creer();
    QStringList menus;
    for (QAction* a : Menu->Barre()->actions())
        menus << a->menu()->objectName() + u'=' + a->text();
    EXPECT_EQ(menus, (QStringList{u"MenuFichier=Fichier"_s, u"MenuWeb=Internet"_s, u"MenuAssistance=Assistance"_s,
                                  u"APropos=?"_s, u"CmdMenuTRAMONTIS=TRAMONTIS"_s}));
    EXPECT_EQ(Legendes(u"MenuFichier"_s),
              (QStringList{u"Créer le service système associé"_s, u"Supprimer le service système associé"_s,
                           u"Supprimer tous les services système ORVENTA"_s, u"-"_s, u"Utilitaires"_s, u"-"_s,
                           u"Quitter"_s}));
    EXPECT_EQ(Legendes(u"CmdUtilitaire"_s), QStringList{u"Modifier le mot de passe ..."_s});
    EXPECT_EQ(Legendes(u"MenuWeb"_s),
              (QStringList{u"Messagerie électronique ..."_s, u"Gérer les profils de messagerie"_s}));
    EXPECT_EQ(
        Legendes(u"MenuAssistance"_s),
        (QStringList{u"Poser une question au service d'assistance de TRAMONTIS"_s, u"-"_s, u"Mettre à jour ORVENTA"_s,
                     u"Activer la mise à jour automatique"_s, u"Ouvrir le journal d'évènements du contrôleur ORVENTA"_s,
                     u"-"_s, u"Messagerie électronique ..."_s, u"Configuration administrateur système ..."_s,
                     u"Voir les fichiers de configuration de l'application ..."_s, u"-"_s,
                     u"Consulter le guide pratique ORVENTA"_s}));
    EXPECT_EQ(Legendes(u"APropos"_s), QStringList{u"A propos ..."_s});
    EXPECT_EQ(Legendes(u"CmdMenuTRAMONTIS"_s),
              (QStringList{u"Options debug"_s, u"Test services base utilisateurs"_s, u"Aperçu Base Profils"_s}));
    EXPECT_EQ(Menu->Commandes().size(), 19);
    for (const QString& c : Menu->Commandes()) {
        EXPECT_EQ(Menu->Commande(c)->objectName(), c);
    }
    EXPECT_TRUE(Menu->Menu(u"CmdMenuTRAMONTIS"_s)->menuAction()->isVisible());

    Interne = false;
    Creer();
    EXPECT_FALSE(Menu->Menu(u"CmdMenuTRAMONTIS"_s)->menuAction()->isVisible());
}

// Every entry, clicked: its access check first, the command only when it passes. The access a
// command asks for is the rules' table; what is checked here is that the menu asks it, with the
// login the window's check expects, and never runs a refused command.
TEST_F(MenuPrincipal, EachEntryRunsOnlyOnceItsAccessCheckPassed)
{
    Creer();
    for (const bool verrouille : {false, true})
        for (const bool accorde : {false, true}) {
            Verrouille = verrouille;
            Accorde = accorde;
            for (const QString& c : Menu->Commandes()) {
                int executions = 0;
                Menu->DefinirEffet(c, [&executions] { ++executions; });
                Questions.clear();
                // A disabled entry cannot be clicked; the enabling has its own test.
                Menu->Commande(c)->setEnabled(true);
                Menu->Commande(c)->trigger();
                const std::string cas =
                    c.toStdString() + (verrouille ? " locked" : " unlocked") + (accorde ? " granted" : " refused");
                std::vector<std::pair<bool, bool>> attendues;
                switch (AccesCommandeMenu(c)) {
                case TypeAccesCommande::AC_Aucun: break;
                case TypeAccesCommande::AC_SessionOuverte:
                    if (verrouille)
                        attendues = {{false, false}};
                    break;
                default: attendues = {{true, true}};
                }
                EXPECT_EQ(Questions, attendues) << cas;
                EXPECT_EQ(executions, attendues.empty() || accorde ? 1 : 0) << cas;
            }
        }
    // The mended ones, named: none of them opens for whoever sits at a locked screen.
    for (const char16_t* c : {u"CmdModifierMotDePasse", u"CmdTestServiceBaseUTI", u"CmdParcourirBaseProfils",
                              u"CmdGererProfilsMessagerie", u"CmdMAJOV", u"CmdActiverDesactiverMAJAuto"}) {
        EXPECT_NE(AccesCommandeMenu(QString::fromUtf16(c)), TypeAccesCommande::AC_Aucun);
    }
}

TEST_F(MenuPrincipal, ServiceCommandsFollowTheManagerAtEachOpening)
{
    Creer();
    QAction* creer = Menu->Commande(u"CmdEnregistrerLeService"_s);
    QAction* supprimer = Menu->Commande(u"CmdDesEnregistrerLeService"_s);
    QAction* tous = Menu->Commande(u"CmdDesEnregistrerLesServices"_s);
    EXPECT_TRUE(creer->isEnabled());
    EXPECT_FALSE(supprimer->isEnabled());
    EXPECT_FALSE(tous->isEnabled());

    // Installed from outside while the window was open: the next opening of any menu sees it.
    Etat = 4;
    AutresServices = true;
    EXPECT_TRUE(creer->isEnabled()) << "not asked before a menu opens";
    Q_EMIT Menu->Menu(u"MenuAssistance"_s)->aboutToShow();
    EXPECT_FALSE(creer->isEnabled());
    EXPECT_TRUE(supprimer->isEnabled());
    EXPECT_TRUE(tous->isEnabled());
}

TEST_F(MenuPrincipal, ServiceCommandsGoThroughTheToolOrAreRefusedAsTheService)
{
    Etat = 4;
    AutresServices = true;
    Creer();
    Menu->Commande(u"CmdDesEnregistrerLesServices"_s)->trigger();
    ASSERT_EQ(Requetes.size(), 1u);
    EXPECT_EQ(Requetes[0].Titre, u"Gestion des services système"_s);
    EXPECT_EQ(Requetes[0].ServiceWindows.Action,
              TypeGenreActionServiceWindows::GASW_SuppressionServicesWindowsTramontis);
    EXPECT_EQ(Requetes[0].ServiceWindows.CritereTitre, u"OV"_s);
    EXPECT_TRUE(Erreurs.isEmpty());
    EXPECT_TRUE(Menu->Commande(u"CmdDesEnregistrerLeService"_s)->isEnabled()) << "read again after the tool";

    // The program's own service has no parameters registered here: nothing nameless is asked.
    Menu->Commande(u"CmdDesEnregistrerLeService"_s)->trigger();
    EXPECT_EQ(Requetes.size(), 1u);
    ASSERT_EQ(Erreurs.size(), 1);
    EXPECT_TRUE(Erreurs[0].startsWith(ConfigAdminWindows_RS_OutilIndisponible())) << Erreurs[0].toStdString();

    // Run as the service: both removals refuse, the tool is not opened, the label says why.
    Erreurs.clear();
    Service = true;
    for (const QString& c : {u"CmdDesEnregistrerLeService"_s, u"CmdDesEnregistrerLesServices"_s})
        Menu->Commande(c)->trigger();
    EXPECT_EQ(Requetes.size(), 1u);
    ASSERT_EQ(Erreurs.size(), 2);
    for (const QString& e : Erreurs) {
        EXPECT_TRUE(e.startsWith(u"Cette commande nécessite que "_s) &&
                    e.endsWith(u" | Suppression de services système impossible"_s))
            << e.toStdString();
    }
    EXPECT_EQ(Libelle, u"Lancé par un service système"_s) << "the state read again after the refusal";

    // A program without the tool says so rather than nothing.
    Erreurs.clear();
    Service = false;
    OutilPresent = false;
    Menu->Commande(u"CmdConfigurationAdminWindows"_s)->trigger();
    ASSERT_EQ(Requetes.size(), 2u);
    EXPECT_EQ(Requetes[1].Affichages, cawProxyWinhttp);
    EXPECT_EQ(Requetes[1].Titre, u"Configuration administrateur système"_s);
    EXPECT_EQ(Requetes[1].ServiceWindows, TypeParamGestionServiceWindows{});
    ASSERT_EQ(Erreurs.size(), 1);
    EXPECT_TRUE(Erreurs[0].startsWith(ConfigAdminWindows_RS_OutilIndisponible()));
}

TEST_F(MenuPrincipal, TheAutomaticUpdateCaptionFollowsTheSwitch)
{
    Creer();
    QAction* maj = Menu->Commande(u"CmdMAJOV"_s);
    QAction* majAuto = Menu->Commande(u"CmdActiverDesactiverMAJAuto"_s);
    EXPECT_FALSE(maj->isVisible());
    EXPECT_FALSE(majAuto->isVisible());
    MajAuto = true;
    Menu->MettreAJourCommandesMAJ(true, QString());
    EXPECT_TRUE(maj->isVisible());
    EXPECT_EQ(majAuto->text(), u"Désactiver la mise à jour automatique"_s);

    Accorde = false;
    majAuto->trigger();
    EXPECT_TRUE(MajAuto) << "a refused login switches nothing";
    EXPECT_EQ(majAuto->text(), u"Désactiver la mise à jour automatique"_s);
    Accorde = true;
    majAuto->trigger();
    EXPECT_FALSE(MajAuto);
    EXPECT_EQ(majAuto->text(), u"Activer la mise à jour automatique"_s);
    majAuto->trigger();
    EXPECT_TRUE(MajAuto);
    EXPECT_EQ(majAuto->text(), u"Désactiver la mise à jour automatique"_s);
}

// The messaging and update windows come from a library above; without it each command says it
// is unavailable, with it each gets the window.
TEST_F(MenuPrincipal, CommandsInstalledFromAboveAndWhatStandsInTheirWay)
{
    Creer();
    const QStringList externes{u"CmdMessagerieElectronique"_s, u"CmdMessagerieElectroniqueSav"_s,
                               u"CmdGererProfilsMessagerie"_s, u"CmdAssistance"_s, u"CmdMAJOV"_s};
    for (const QString& c : externes)
        Menu->Commande(c)->trigger();
    EXPECT_EQ(Erreurs.size(), externes.size());
    for (const QString& e : Erreurs) {
        EXPECT_TRUE(e.startsWith(u"Cette commande est indisponible dans ce programme."_s)) << e.toStdString();
    }

    QStringList appels;
    bool arreter = false;
    TypeCommandesMenuExternes& installees = CommandesMenuExternes();
    const auto appel = [&](const QString& ANom) {
        return [&appels, ANom, this](QWidget* A) { appels << ANom + (A == &Fenetre ? u"@fenetre"_s : u"@?"_s); };
    };
    installees.MessagerieElectronique = appel(u"messagerie"_s);
    installees.GererProfilsMessagerie = appel(u"profils"_s);
    installees.Assistance = appel(u"assistance"_s);
    installees.MettreAJour = [&](QWidget*) {
        appels << u"maj"_s;
        return arreter;
    };
    Erreurs.clear();
    for (const QString& c : externes)
        Menu->Commande(c)->trigger();
    EXPECT_EQ(appels, (QStringList{u"messagerie@fenetre"_s, u"messagerie@fenetre"_s, u"profils@fenetre"_s,
                                   u"assistance@fenetre"_s, u"maj"_s}));
    EXPECT_TRUE(Erreurs.isEmpty());
    EXPECT_EQ(Quitte, 0);

    // An installation handed over ends the controller through "Quitter".
    arreter = true;
    Menu->Commande(u"CmdMAJOV"_s)->trigger();
    EXPECT_EQ(Quitte, 1);

    // A cell being typed stays on screen rather than be lost behind the assistance form.
    appels.clear();
    Saisie = true;
    Menu->Commande(u"CmdAssistance"_s)->trigger();
    EXPECT_TRUE(appels.isEmpty());
}

TEST_F(MenuPrincipal, MenusWaitForTheStartUpStepButAbout)
{
    Creer();
    Menu->ActiverCommandes(false);
    for (const char16_t* m : {u"MenuFichier", u"MenuWeb", u"MenuAssistance", u"CmdMenuTRAMONTIS"}) {
        EXPECT_FALSE(Menu->Menu(QString::fromUtf16(m))->isEnabled()) << QString::fromUtf16(m).toStdString();
    }
    EXPECT_TRUE(Menu->Menu(u"APropos"_s)->isEnabled());
    Menu->ActiverCommandes(true);
    EXPECT_TRUE(Menu->Menu(u"MenuFichier"_s)->isEnabled());
    Menu->Commande(u"CmdQuitter"_s)->trigger();
    EXPECT_EQ(Quitte, 1);
}

// Nobody sits at a service to answer a login: the session's end is accepted at once.
TEST_F(MenuPrincipal, TheSessionsEndAsksTheCloseQueryOnlyOnTheDesktop)
{
    Creer();
    Service = true;
    EXPECT_TRUE(Menu->RepondreFinSession());
    EXPECT_EQ(QuestionsFermeture, 0);
    Service = false;
    EXPECT_FALSE(Menu->RepondreFinSession());
    Fermable = true;
    EXPECT_TRUE(Menu->RepondreFinSession());
    EXPECT_EQ(QuestionsFermeture, 2);
}

// The bar is the skinned main menu all the way down: its measures reach the sub-menu made after
// its parent, no command is mistaken for a section title (which could not be clicked), and the
// bar's titles are readable on its ground.
TEST_F(MenuPrincipal, TheBarAndEveryMenuHaveTheMainMenusLook)
{
    Creer();
    for (const char16_t* nom : {u"MenuFichier", u"CmdUtilitaire", u"MenuWeb", u"MenuAssistance", u"APropos"}) {
        const auto* popup = dynamic_cast<TKXPopupMenu*>(Menu->Menu(QString::fromUtf16(nom)));
        ASSERT_NE(popup, nullptr) << QString::fromUtf16(nom).toStdString();
        EXPECT_EQ(popup->BarWidth, 26) << QString::fromUtf16(nom).toStdString();
        EXPECT_EQ(popup->SeparatorHeight, 10) << QString::fromUtf16(nom).toStdString();
        EXPECT_EQ(popup->FontColor, Menu->Barre()->FontColor) << QString::fromUtf16(nom).toStdString();
        // The long captions end over the gradient's end.
        EXPECT_NE(popup->EndGradientColor, popup->FontColor) << QString::fromUtf16(nom).toStdString();
    }
    for (const QString& c : Menu->Commandes()) {
        const auto* popup = dynamic_cast<TKXPopupMenu*>(Menu->Commande(c)->parent());
        ASSERT_NE(popup, nullptr) << c.toStdString();
        EXPECT_FALSE(popup->EstTitre(Menu->Commande(c))) << c.toStdString();
    }

    TKXMainMenu& barre = *Menu->Barre();
    barre.resize(barre.sizeHint());
    const QImage image = barre.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect titre = barre.actionGeometry(Menu->Menu(u"MenuFichier"_s)->menuAction());
    ASSERT_FALSE(titre.isEmpty());
    EXPECT_EQ(image.pixelColor(titre.left() + 1, titre.top() + 1), VersQColor(barre.Color));
    int encre = 0;
    for (int y = titre.top(); y <= titre.bottom(); ++y)
        for (int x = titre.left(); x <= titre.right(); ++x)
            encre += image.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(encre, 10) << "the title's text stands out from the ground";
}

// A menu loop runs from the first menu of the bar opened to the last one closed: going from one
// title to the next stays inside it. Without a handler of its own the menu holds the toolkit's
// menu animation off for the loop and gives it back after.
TEST_F(MenuPrincipal, OneMenuLoopFromTheFirstMenuOpenedToTheLastClosed)
{
    Creer();
    QMenu* fichier = Menu->Menu(u"MenuFichier"_s);
    QMenu* web = Menu->Menu(u"MenuWeb"_s);
    QMenu* utilitaires = Menu->Menu(u"CmdUtilitaire"_s);
    std::vector<bool> boucle;
    Menu->Barre()->NotifyEnterLoop = [&boucle](bool A) { boucle.push_back(A); };

    Etat = 1;
    fichier->popup(QPoint(0, 0));
    EXPECT_FALSE(Menu->Commande(u"CmdEnregistrerLeService"_s)->isEnabled()) << "read again on entering the loop";
    utilitaires->popup(QPoint(40, 40));
    utilitaires->hide();
    fichier->hide();
    web->popup(QPoint(60, 0));
    QApplication::processEvents();
    EXPECT_TRUE(Menu->EnBoucleMenu());
    EXPECT_EQ(boucle, std::vector<bool>{true});
    web->hide();
    QApplication::processEvents();
    EXPECT_FALSE(Menu->EnBoucleMenu());
    EXPECT_EQ(boucle, (std::vector<bool>{true, false}));

    Menu->Barre()->NotifyEnterLoop = nullptr;
    const bool general = QApplication::isEffectEnabled(Qt::UI_General);
    const bool animation = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    // The toolkit's menu effect counts only with the general effects on.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    for (const bool animee : {true, false}) {
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animee);
        fichier->popup(QPoint(0, 0));
        EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
        fichier->hide();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::isEffectEnabled(Qt::UI_AnimateMenu), animee);
    }
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animation);
    QApplication::setEffectEnabled(Qt::UI_General, general);
}

} // namespace
