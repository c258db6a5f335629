/*
 * Builds the main window's menu bar and runs its commands. The constructor fills the services the
 * caller left empty, creates the menus and their actions, then installs one effect for each
 * command name. A click goes to Executer, which checks access and then looks the effect up in
 * FEffets, so names are the link between FMenus, FCommandes and FEffets. Opening a menu refreshes
 * the service commands, and opening or closing a title of the bar also maintains FEnBoucle, which
 * tells the bar when its menu loop starts and ends.
 */
#include "admin/widgets/MenuFenetrePrincipale.h"

#include "admin/model/APropos.h"
#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FenetreTestsServices.h"
#include "admin/widgets/FicheBaseXiOverview.h"
#include "application/ServiceNTTramontis.h"
#include "controller/ActivationDesactivationServeur.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/JournalEvenements.h"
#include "foundation/LigneCommande.h"
#include "foundation/graphique/BouclierUAC.h"
#include "foundation/graphique/EditeurSddl.h"
#include "platform/text/Format.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/ReglesControles.h"
#include "skin/model/ReglesSaisie.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

namespace orv {

// One table serves the whole program, created at the first call. It is returned by reference so
// that a library can fill it in, and the effects read it at each click, so a command installed
// after the menu was built works too.
TypeCommandesMenuExternes& CommandesMenuExternes()
{
    static TypeCommandesMenuExternes commandes;
    return commandes;
}

namespace {
QString TexteMenuPrincipal(const char16_t* A)
{
    return QString::fromUtf16(A);
}

// The application's name with its version year, as the service's creation names it.
QString NomApplicationMenuPrincipal()
{
    const Ref<IInformationApplication> info = GetInformationApplication();
    return info ? info->GetTexteVersion(1, 0) : QString();
}

// Unlike the application name above, which is empty without the information object, this one falls
// back on the product constant.
QString NomProduitApplicationMenuPrincipal()
{
    const Ref<IInformationApplication> info = GetInformationApplication();
    return info ? info->GetNomLogiciel() : TexteMenuPrincipal(NomProduitMenuPrincipal);
}

// The gradient's end in the screens' colour set: the menu's black end would swallow the ends of
// the long captions, drawn in the menu's text colour.
TColor FinDegradeMenuPrincipal()
{
    const Ref<IGestionSkin> skin = GestionSkin();
    return CouleursMenuSkin(skin ? skin->GetJeuxCouleurs(1) : JeuCouleursOlive(), true).EndGradientColor;
}

// Null without a user base manager; the effects that open the base's windows test for it and then
// do nothing.
TBaseXiUTI* BaseUtilisateursMenuPrincipal()
{
    const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    return gestion ? gestion->GetBaseXiUTI() : nullptr;
}
} // namespace

TMenuFenetrePrincipale::TMenuFenetrePrincipale(QWidget* AFenetre, TypeServicesMenuPrincipal AServices)
    : FFenetre(AFenetre), FServices(std::move(AServices))
{
    // The parameter has been moved from, so the defaults must go into the member. VerifierAcces,
    // LireMAJAutomatique, EcrireMAJAutomatique, PeutFermer and LibelleEtatService get no default:
    // the last four are tested where they are used, and the first is handed to
    // AccesCommandeAccorde as it is, possibly empty.
    TypeServicesMenuPrincipal& s = FServices;
    // Without the window's lock the screens count as locked: a guarded command then asks.
    if (!s.Verrouille)
        s.Verrouille = [] { return true; };
    if (!s.LanceParService)
        s.LanceParService = [] { return EstEnModeService(); };
    if (!s.ServicesSysteme.EtatServiceProduit)
        s.ServicesSysteme.EtatServiceProduit = [] { return TSingletonServiceNTTramontis::Etat(); };
    if (!s.ServicesSysteme.IlExisteUnServiceProduit)
        s.ServicesSysteme.IlExisteUnServiceProduit = [] {
            return TServiceControlManager::IlExisteUnServiceTramontis(TexteMenuPrincipal(CritereServicesProduit),
                                                                      QString());
        };
    if (!s.MenuInterneVisible)
        s.MenuInterneVisible = [] { return TMenuTramontis::EstVisible(); };
    if (!s.SaisieEnCours)
        s.SaisieEnCours = [] { return TerminerSaisieEnCours(false); };
    // This default and several lambdas below capture this, so the object must stay alive as long
    // as the bar can send signals or a service can be called.
    if (!s.Quitter)
        s.Quitter = [this] { FFenetre->close(); };
    if (!s.OuvrirConfigAdmin)
        s.OuvrirConfigAdmin = [this](const TypeParamConfigAdminWindows& AParam) {
            return AfficherConfigAdminWindows(FFenetre, AParam);
        };
    if (!s.AfficherErreur)
        s.AfficherErreur = [](const QString& ATexte, const QString& ATitre) {
            (void)AfficherMessageSimple(true, ATexte, ATitre, true, false, nullptr, {}, GMS_NoticeErreur);
        };
    if (!s.OuvrirDossier)
        s.OuvrirDossier = [](const QString& ADossier) { OuvrirDansExplorateur(ADossier); };

    // The bar comes before any menu because it is also the context object of the connections
    // below: Qt drops them when the bar is destroyed.
    FBarre = new TKXMainMenu(FFenetre);
    FBarre->setObjectName(QStringLiteral("MainMenu"));
    // The menu's own white text would vanish on its white ground.
    FBarre->FontColor = clMenuText;
    FBarre->EndGradientColor = FinDegradeMenuPrincipal();
    // Creates a menu and records it under its name. With a parent it becomes a sub-menu; without
    // one, a title of the bar.
    const auto menu = [this](TKXPopupMenu* AParent, const QString& ANom, const QString& ALegende) {
        TKXPopupMenu* m = AParent ? AParent->AjouterSousMenu(ALegende) : FBarre->AjouterMenu(ALegende);
        m->setObjectName(ANom);
        FMenus[ANom] = m;
        // The manager's answer may have changed since the last opening.
        QObject::connect(m, &QMenu::aboutToShow, FBarre, [this] { MettreAJourCommandesServicesNT(); });
        // A sub-menu opens inside a title's menu that is already open, so only the titles start
        // the loop or check for its end.
        if (!AParent) {
            QObject::connect(m, &QMenu::aboutToShow, FBarre, [this] { OuvertureMenuBarre(); });
            QObject::connect(m, &QMenu::aboutToHide, FBarre, [this] { FermetureMenuBarre(); });
        }
        return m;
    };

    // The order of these calls is both the order on screen and the order that Commandes() returns.
    TKXPopupMenu* fichier = menu(nullptr, QStringLiteral("MenuFichier"), MenuPrincipal_RS_Fichier());
    AjouterCommande(fichier, QStringLiteral("CmdEnregistrerLeService"), MenuPrincipal_RS_CreerService());
    AjouterCommande(fichier, QStringLiteral("CmdDesEnregistrerLeService"), MenuPrincipal_RS_SupprimerService());
    AjouterCommande(fichier, QStringLiteral("CmdDesEnregistrerLesServices"),
                    Format(MenuPrincipal_RS_SupprimerServices_S(), {TexteMenuPrincipal(NomProduitMenuPrincipal)}));
    fichier->addSeparator();
    TKXPopupMenu* utilitaires = menu(fichier, QStringLiteral("CmdUtilitaire"), MenuPrincipal_RS_Utilitaires());
    AjouterCommande(utilitaires, QStringLiteral("CmdModifierMotDePasse"), MenuPrincipal_RS_ModifierMotDePasse());
    fichier->addSeparator();
    AjouterCommande(fichier, QStringLiteral("CmdQuitter"), MenuPrincipal_RS_Quitter());

    TKXPopupMenu* web = menu(nullptr, QStringLiteral("MenuWeb"), MenuPrincipal_RS_Internet());
    AjouterCommande(web, QStringLiteral("CmdMessagerieElectronique"), MenuPrincipal_RS_MessagerieElectronique());
    AjouterCommande(web, QStringLiteral("CmdGererProfilsMessagerie"), MenuPrincipal_RS_GererProfilsMessagerie());

    TKXPopupMenu* assistance = menu(nullptr, QStringLiteral("MenuAssistance"), EslPrincipal_RS_Assistance());
    AjouterCommande(assistance, QStringLiteral("CmdAssistance"), MenuPrincipal_RS_PoserQuestion());
    assistance->addSeparator();
    AjouterCommande(assistance, QStringLiteral("CmdMAJOV"), EslPrincipal_RS_MettreAJour());
    // The caption starts as the one for a switch that is off. The update call at the end of the
    // constructor leaves it so, since it hides the entry and passes no caption; the stored switch
    // is read once the entry is shown.
    AjouterCommande(assistance, QStringLiteral("CmdActiverDesactiverMAJAuto"),
                    TPresentateurFenetrePrincipale::LegendeMAJAutomatique(false));
    AjouterCommande(assistance, QStringLiteral("CmdAfficherJournalEvenements"), MenuPrincipal_RS_OuvrirJournal());
    assistance->addSeparator();
    AjouterCommande(assistance, QStringLiteral("CmdMessagerieElectroniqueSav"),
                    MenuPrincipal_RS_MessagerieElectronique());
    QAction* configuration = AjouterCommande(assistance, QStringLiteral("CmdConfigurationAdminWindows"),
                                             MenuPrincipal_RS_ConfigurationAdmin());
    AjouterCommande(assistance, QStringLiteral("CmdExplorerRepertoireStockage"),
                    MenuPrincipal_RS_VoirFichiersConfiguration());
    assistance->addSeparator();
    AjouterCommande(assistance, QStringLiteral("CmdConsulterGuidePratique"), MenuPrincipal_RS_ConsulterGuide());

    TKXPopupMenu* aPropos = menu(nullptr, QStringLiteral("APropos"), QStringLiteral("?"));
    AjouterCommande(aPropos, QStringLiteral("CmdApropos"), MenuPrincipal_RS_APropos());

    TKXPopupMenu* interne = menu(nullptr, QStringLiteral("CmdMenuTRAMONTIS"), QStringLiteral("TRAMONTIS"));
    AjouterCommande(interne, QStringLiteral("CmdDebugOptions"), QStringLiteral("Options debug"));
    AjouterCommande(interne, QStringLiteral("CmdTestServiceBaseUTI"),
                    QStringLiteral("Test services base utilisateurs"));
    AjouterCommande(interne, QStringLiteral("CmdParcourirBaseProfils"), QStringLiteral("Aperçu Base Profils"));

    // The sub-menus came after their parents took the bar's properties.
    FBarre->AppliquerProprietes();

    // The tool asks for the system's rights itself; the entry says so beforehand.
    QIcon bouclier;
    // The icon is only asked for when the user isn't an administrator; if it can't be obtained,
    // the entry stays without one.
    if (!EstMembreAdministrateurs() && ObtenirIconeBouclierUAC(bouclier))
        configuration->setIcon(bouclier);
    // The answer is taken once, here. Hiding the title leaves its commands registered, so Commande
    // and Executer still find them by name.
    interne->menuAction()->setVisible(FServices.MenuInterneVisible());
    // With an application object that has no GUI the cast gives null, and no session request is
    // listened to.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::commitDataRequest, FBarre, [this](QSessionManager& AGestion) {
            if (!RepondreFinSession())
                AGestion.cancel();
        });
    // These calls come last because the two updates look commands up by name and use the result
    // without a null test: every command they name must have been added before.
    InstallerEffets();
    MettreAJourCommandesMAJ(false, QString());
    MettreAJourCommandesServicesNT();
}

// The menu owns the action; FCommandes only borrows the pointer. The name must be unique, as a
// second command of the same name would take the first one's place in the map but appear twice in
// FOrdre.
QAction* TMenuFenetrePrincipale::AjouterCommande(QMenu* AMenu, const QString& ANom, const QString& ALegende)
{
    QAction* action = AMenu->addAction(ALegende);
    action->setObjectName(ANom);
    // Every command has its handler: none is drawn as a section title.
    action->setProperty("orvClic", true);
    FCommandes[ANom] = action;
    FOrdre << ANom;
    // Only the name is captured, not the effect, so an effect replaced later through DefinirEffet
    // applies to the next click.
    QObject::connect(action, &QAction::triggered, FBarre, [this, ANom] { Executer(ANom); });
    return action;
}

QMenu* TMenuFenetrePrincipale::Menu(const QString& ANom) const
{
    // A search with find leaves the map unchanged for an unknown name, where operator[] would add
    // a null entry.
    const auto it = FMenus.find(ANom);
    return it == FMenus.end() ? nullptr : it->second;
}

QAction* TMenuFenetrePrincipale::Commande(const QString& ANom) const
{
    const auto it = FCommandes.find(ANom);
    return it == FCommandes.end() ? nullptr : it->second;
}

QStringList TMenuFenetrePrincipale::Commandes() const
{
    return FOrdre;
}

// Replaces the effect installed by the constructor. An empty function is accepted: the command
// then passes its access check and does nothing.
void TMenuFenetrePrincipale::DefinirEffet(const QString& ACommande, std::function<void()> AEffet)
{
    FEffets[ACommande] = std::move(AEffet);
}

void TMenuFenetrePrincipale::Executer(const QString& ACommande)
{
    // The lock is read at each run, while the access check is handed over uncalled, for
    // AccesCommandeAccorde to use. A refusal ends here without a message from this class.
    if (!AccesCommandeAccorde(AccesCommandeMenu(ACommande), FServices.Verrouille(), FServices.VerifierAcces))
        return;
    const auto it = FEffets.find(ACommande);
    if (it != FEffets.end() && it->second)
        it->second();
}

void TMenuFenetrePrincipale::InstallerEffets()
{
    // The three service commands share one handler, and each lambda keeps its own copy of the name
    // to tell it which one was clicked.
    for (const QString& commande :
         {QStringLiteral("CmdEnregistrerLeService"), QStringLiteral("CmdDesEnregistrerLeService"),
          QStringLiteral("CmdDesEnregistrerLesServices")})
        FEffets[commande] = [this, commande] { CommandeService(commande); };
    FEffets[QStringLiteral("CmdModifierMotDePasse")] = [this] {
        TEcranMotDePasse ecran(FFenetre);
        ecran.exec();
    };
    FEffets[QStringLiteral("CmdQuitter")] = [this] { FServices.Quitter(); };
    // The table is read inside the lambda, at the click. Copying its function here would freeze
    // whatever was installed when the menu was built.
    const auto messagerie = [this] { CommandeExterne(CommandesMenuExternes().MessagerieElectronique); };
    FEffets[QStringLiteral("CmdMessagerieElectronique")] = messagerie;
    FEffets[QStringLiteral("CmdMessagerieElectroniqueSav")] = messagerie;
    FEffets[QStringLiteral("CmdGererProfilsMessagerie")] = [this] {
        CommandeExterne(CommandesMenuExternes().GererProfilsMessagerie);
    };
    FEffets[QStringLiteral("CmdAssistance")] = [this] {
        // A half-typed cell would be lost behind the form.
        if (FServices.SaisieEnCours())
            return;
        CommandeExterne(CommandesMenuExternes().Assistance);
    };
    FEffets[QStringLiteral("CmdMAJOV")] = [this] {
        const auto& mettreAJour = CommandesMenuExternes().MettreAJour;
        if (!mettreAJour) {
            Indisponible();
            return;
        }
        // True means that the program has to stop. By default Quitter closes the window, whose
        // close query still applies.
        if (mettreAJour(FFenetre))
            FServices.Quitter();
    };
    FEffets[QStringLiteral("CmdActiverDesactiverMAJAuto")] = [this] {
        // Both halves of the switch are needed, one to read the current state and one to store its
        // opposite. If false is stored, true is written; should the write not take, the second
        // read gives false again and the caption doesn't change.
        if (!FServices.LireMAJAutomatique || !FServices.EcrireMAJAutomatique)
            return;
        FServices.EcrireMAJAutomatique(!FServices.LireMAJAutomatique());
        // Read back, so that the caption tells what was stored rather than what was asked.
        Commande(QStringLiteral("CmdActiverDesactiverMAJAuto"))
            ->setText(TPresentateurFenetrePrincipale::LegendeMAJAutomatique(FServices.LireMAJAutomatique()));
    };
    FEffets[QStringLiteral("CmdAfficherJournalEvenements")] = [this] {
        const Ref<IJournauxEvenements> journaux = GetJournauxEvenements();
        // A missing journal 0 is reported like a missing journal manager, before anything is
        // shown.
        if (!journaux || !journaux->GetJournal(0)) {
            Indisponible();
            return;
        }
        journaux->Afficher(0);
    };
    FEffets[QStringLiteral("CmdConfigurationAdminWindows")] = [this] {
        // Only the page to show and the title are set; the other fields keep the structure's
        // defaults.
        TypeParamConfigAdminWindows param;
        param.Affichages = cawProxyWinhttp;
        param.Titre = MenuPrincipal_RS_TitreConfigurationAdmin();
        if (!FServices.OuvrirConfigAdmin(param))
            FServices.AfficherErreur(ConfigAdminWindows_RS_OutilIndisponible(),
                                     MenuPrincipal_RS_TitreConfigurationAdmin());
    };
    FEffets[QStringLiteral("CmdExplorerRepertoireStockage")] = [this] {
        const Ref<IInformationApplication> info = GetInformationApplication();
        // No information object and an empty folder end the same way, with the message and no
        // folder opened.
        const QString dossier = info ? info->GetRepertoireDonnees() : QString();
        if (dossier.isEmpty()) {
            Indisponible();
            return;
        }
        FServices.OuvrirDossier(dossier);
    };
    FEffets[QStringLiteral("CmdConsulterGuidePratique")] = [] {
        const Ref<IInformationApplication> info = GetInformationApplication();
        (void)OuvrirGuidePratique(info.get());
    };
    FEffets[QStringLiteral("CmdApropos")] = [this] { AfficherAPropos(FFenetre); };
    FEffets[QStringLiteral("CmdDebugOptions")] = [] {};
    FEffets[QStringLiteral("CmdTestServiceBaseUTI")] = [this] {
        if (TBaseXiUTI* base = BaseUtilisateursMenuPrincipal())
            (void)LancerTestsServicesBaseUtilisateurs(base, FFenetre);
    };
    FEffets[QStringLiteral("CmdParcourirBaseProfils")] = [this] {
        if (TBaseXiUTI* base = BaseUtilisateursMenuPrincipal())
            (void)OuvrirApercuBaseUtilisateurs(base, FFenetre);
    };
}

// Three outcomes are possible. No issue means nothing to show; a refusal is displayed under a
// title that depends on whether a creation or a removal was asked; otherwise the request goes to
// the configuration tool, and an error box appears if that returns false.
void TMenuFenetrePrincipale::CommandeService(const QString& ACommande)
{
    const Ref<IParametresServicesNT> parametres = GetExtensionInterface<IParametresServicesNT>();
    const std::optional<TypeIssueCommandeService> issue =
        CommandeServiceMenu(ACommande, FServices.LanceParService(), parametres.get(), NomApplicationMenuPrincipal(),
                            NomProduitApplicationMenuPrincipal());
    if (issue) {
        if (issue->Refus)
            FServices.AfficherErreur(*issue->Refus, ACommande == u"CmdEnregistrerLeService"
                                                        ? ConfigAdminWindows_RS_GestionServices()
                                                        : CommandesMenuPrincipal_RS_SuppressionImpossible());
        else if (!FServices.OuvrirConfigAdmin(issue->Requete))
            FServices.AfficherErreur(ConfigAdminWindows_RS_OutilIndisponible(), issue->Requete.Titre);
    }
    // Runs after every outcome, so the entries and the state label follow what the system answers
    // now, even after a refusal or a failed opening.
    MettreAJourCommandesServicesNT();
}

// The test matters because calling an empty std::function throws std::bad_function_call.
void TMenuFenetrePrincipale::CommandeExterne(const std::function<void(QWidget*)>& ACommande)
{
    if (ACommande)
        ACommande(FFenetre);
    else
        Indisponible();
}

void TMenuFenetrePrincipale::Indisponible()
{
    FServices.AfficherErreur(MenuPrincipal_RS_Indisponible(), FFenetre ? FFenetre->windowTitle() : QString());
}

void TMenuFenetrePrincipale::OuvertureMenuBarre()
{
    // A click on the bar is a click elsewhere to a running input: it ends it, validated, as the
    // same click opens the menu (the menu only takes the keys for a while, which ends no input).
    (void)FServices.SaisieEnCours();
    // Moving from one title to the next opens a second menu while the flag is still set, so the
    // bar is told of the start once per loop.
    if (FEnBoucle)
        return;
    FEnBoucle = true;
    FBarre->NotifierBoucle(true);
}

void TMenuFenetrePrincipale::FermetureMenuBarre()
{
    // Moving to the next title hides this menu before the next one shows: the loop has ended
    // only when no menu of the bar is open once those events are handled.
    QTimer::singleShot(0, FBarre, [this] {
        // Each closing queues its own check, so several may be pending; once one has ended the
        // loop, the later ones stop here.
        if (!FEnBoucle)
            return;
        // Going from MenuFichier to MenuWeb, the check queued by the first closing finds MenuWeb
        // visible and leaves the loop running. When MenuWeb closes in turn, its check finds no
        // visible menu and ends it.
        for (const auto& entree : FMenus)
            if (entree.second->isVisible())
                return;
        FEnBoucle = false;
        FBarre->NotifierBoucle(false);
    });
}

void TMenuFenetrePrincipale::MettreAJourCommandesServicesNT()
{
    // Creating, removing and the state label are all decided by CommandesServicesMenu from one set
    // of answers. The visibility of the entry that removes all services is one of its inputs, so
    // hide or show that entry before calling this method.
    const TypeCommandesServicesMenu commandes = CommandesServicesMenu(
        FServices.LanceParService(), Commande(QStringLiteral("CmdDesEnregistrerLesServices"))->isVisible(),
        FServices.ServicesSysteme);
    if (FServices.LibelleEtatService)
        FServices.LibelleEtatService(commandes.LibelleEtat);
    Commande(QStringLiteral("CmdEnregistrerLeService"))->setEnabled(commandes.Creer);
    Commande(QStringLiteral("CmdDesEnregistrerLeService"))->setEnabled(commandes.Supprimer);
    Commande(QStringLiteral("CmdDesEnregistrerLesServices"))->setEnabled(commandes.SupprimerTous);
}

// A given caption wins, even for hidden entries. Without one, the stored switch is read only if
// the entries are being shown; otherwise the old caption stays.
void TMenuFenetrePrincipale::MettreAJourCommandesMAJ(bool AVisibles, const QString& ALegende)
{
    QAction* majAuto = Commande(QStringLiteral("CmdActiverDesactiverMAJAuto"));
    Commande(QStringLiteral("CmdMAJOV"))->setVisible(AVisibles);
    majAuto->setVisible(AVisibles);
    if (!ALegende.isEmpty())
        majAuto->setText(ALegende);
    else if (AVisibles && FServices.LireMAJAutomatique)
        majAuto->setText(TPresentateurFenetrePrincipale::LegendeMAJAutomatique(FServices.LireMAJAutomatique()));
}

bool TMenuFenetrePrincipale::RepondreFinSession()
{
    if (FServices.LanceParService())
        return true;
    // Without a close query nothing holds the session back. The caller cancels the session's end
    // on false.
    return !FServices.PeutFermer || FServices.PeutFermer();
}

void TMenuFenetrePrincipale::ActiverCommandes(bool AActives)
{
    // The "APropos" menu isn't in this list, so its state is left alone. The names must match
    // those given in the constructor, as the result of Menu is used directly.
    for (const char16_t* nom : {u"MenuFichier", u"MenuWeb", u"MenuAssistance", u"CmdMenuTRAMONTIS"})
        Menu(QString::fromUtf16(nom))->setEnabled(AActives);
}

} // namespace orv
