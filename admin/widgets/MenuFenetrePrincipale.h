#pragma once
// The main window's menu bar and what its commands do. Each command passes its access check
// (AccesCommandeMenu) before it runs; the service commands are enabled again each time a menu
// opens, since a service may have been installed or removed from outside meanwhile.
//
// The windows of the messaging and update commands belong to libraries above the screens: they
// install their commands here from their unit tables (CommandesMenuExternes), and a command that
// nobody installed says it is unavailable.
//
// Main thread only.

#include "admin/model/CommandesMenuPrincipal.h"
#include "platform/rtl/ResourceString.h"
#include "skin/widgets/KXMainMenu.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QUrl;
class QWidget;

namespace orv {

ORV_RESOURCESTRING(MenuPrincipal_RS_Fichier, u"Fichier")
ORV_RESOURCESTRING(MenuPrincipal_RS_CreerService, u"Créer le service système associé")
ORV_RESOURCESTRING(MenuPrincipal_RS_SupprimerService, u"Supprimer le service système associé")
ORV_RESOURCESTRING(MenuPrincipal_RS_SupprimerServices_S, u"Supprimer tous les services système %s")
ORV_RESOURCESTRING(MenuPrincipal_RS_Utilitaires, u"Utilitaires")
ORV_RESOURCESTRING(MenuPrincipal_RS_ModifierMotDePasse, u"Modifier le mot de passe ...")
ORV_RESOURCESTRING(MenuPrincipal_RS_Quitter, u"Quitter")
ORV_RESOURCESTRING(MenuPrincipal_RS_Internet, u"Internet")
ORV_RESOURCESTRING(MenuPrincipal_RS_MessagerieElectronique, u"Messagerie électronique ...")
ORV_RESOURCESTRING(MenuPrincipal_RS_GererProfilsMessagerie, u"Gérer les profils de messagerie")
ORV_RESOURCESTRING(MenuPrincipal_RS_PoserQuestion, u"Poser une question au service d'assistance de TRAMONTIS")
ORV_RESOURCESTRING(MenuPrincipal_RS_OuvrirJournal, u"Ouvrir le journal d'évènements du contrôleur ORVENTA")
ORV_RESOURCESTRING(MenuPrincipal_RS_ConfigurationAdmin, u"Configuration administrateur système ...")
ORV_RESOURCESTRING(MenuPrincipal_RS_TitreConfigurationAdmin, u"Configuration administrateur système")
ORV_RESOURCESTRING(MenuPrincipal_RS_VoirFichiersConfiguration,
                   u"Voir les fichiers de configuration de l'application ...")
ORV_RESOURCESTRING(MenuPrincipal_RS_ConsulterGuide, u"Consulter le guide pratique ORVENTA")
ORV_RESOURCESTRING(MenuPrincipal_RS_APropos, u"A propos ...")
ORV_RESOURCESTRING(MenuPrincipal_RS_Indisponible, u"Cette commande est indisponible dans ce programme.")

inline constexpr char16_t NomProduitMenuPrincipal[] = u"ORVENTA";

// The commands whose windows live above the screens; each is given the main window.
struct TypeCommandesMenuExternes
{
    std::function<void(QWidget*)> MessagerieElectronique;
    std::function<void(QWidget*)> GererProfilsMessagerie;
    std::function<void(QWidget*)> Assistance;
    // True when an installation was handed over and the controller must stop for it.
    std::function<bool(QWidget*)> MettreAJour;
};
// The installed commands, which their libraries set at set-up and clear at the end.
TypeCommandesMenuExternes& CommandesMenuExternes();

// What the menu asks of the window and of the system; each has the program's own by default.
struct TypeServicesMenuPrincipal
{
    // The window's access check, with its AAdministrateur and AReafficher arguments.
    std::function<bool(bool AAdministrateur, bool AReafficher)> VerifierAcces;
    std::function<bool()> Verrouille;
    std::function<bool()> LanceParService;
    TypeServicesSystemeMenu ServicesSysteme;
    std::function<bool()> MenuInterneVisible;
    // Whether an input is in progress (ended without cancelling).
    std::function<bool()> SaisieEnCours;
    std::function<bool()> LireMAJAutomatique;
    std::function<void(bool)> EcrireMAJAutomatique;
    // The main window closed, its close query applying.
    std::function<void()> Quitter;
    // The window's close query alone, when the desktop session asks whether it may end.
    std::function<bool()> PeutFermer;
    // The state label of the header band.
    std::function<void(const QString&)> LibelleEtatService;
    // The configuration tool for one request; false when the program has none.
    std::function<bool(const TypeParamConfigAdminWindows&)> OuvrirConfigAdmin;
    // An error box (text, title).
    std::function<void(const QString&, const QString&)> AfficherErreur;
    std::function<void(const QString&)> OuvrirDossier;
};

class TMenuFenetrePrincipale
{
public:
    TMenuFenetrePrincipale(QWidget* AFenetre, TypeServicesMenuPrincipal AServices = {});
    TMenuFenetrePrincipale(const TMenuFenetrePrincipale&) = delete;
    TMenuFenetrePrincipale& operator=(const TMenuFenetrePrincipale&) = delete;

    TKXMainMenu* Barre() const { return FBarre; }
    // By object name: "MenuFichier", "MenuWeb", "MenuAssistance", "APropos", "CmdMenuTRAMONTIS",
    // "CmdUtilitaire"; nil for another.
    QMenu* Menu(const QString& ANom) const;
    QAction* Commande(const QString& ANom) const;
    // Every command of the table, in its order.
    QStringList Commandes() const;

    // What a command does once its access check passed; a test puts its own.
    void DefinirEffet(const QString& ACommande, std::function<void()> AEffet);
    // The click on the entry: the access check, then the effect.
    void Executer(const QString& ACommande);

    // The state label and the enabling of the three service commands, as the manager answers now.
    void MettreAJourCommandesServicesNT();
    // The update commands shown or hidden, and the automatic update's caption (from the user's
    // switch when ALegende is empty).
    void MettreAJourCommandesMAJ(bool AVisibles, const QString& ALegende);
    // The menus that wait for the start-up step.
    void ActiverCommandes(bool AActives);
    // Whether the desktop session may end now: at once for the service, which nobody sits at,
    // else as the window's close query answers.
    bool RepondreFinSession();
    // Whether one of the bar's menus is open: the menu loop runs from the first menu opened to
    // the last one closed, moving from title to title staying inside it.
    bool EnBoucleMenu() const { return FEnBoucle; }

private:
    QAction* AjouterCommande(QMenu* AMenu, const QString& ANom, const QString& ALegende);
    void InstallerEffets();
    void CommandeService(const QString& ACommande);
    void CommandeExterne(const std::function<void(QWidget*)>& ACommande);
    void Indisponible();
    void OuvertureMenuBarre();
    void FermetureMenuBarre();

    QWidget* FFenetre;
    TypeServicesMenuPrincipal FServices;
    TKXMainMenu* FBarre = nullptr;
    bool FEnBoucle = false;
    std::map<QString, QMenu*> FMenus;
    std::map<QString, QAction*> FCommandes;
    QStringList FOrdre;
    std::map<QString, std::function<void()>> FEffets;
};

} // namespace orv
