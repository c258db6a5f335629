#pragma once
// The main window's rules without a display: which tab and display may become current and who
// must log in for it, what a lock or an unlock changes, the server's state line, the title, the
// start-up step and the close query. The window (admin/widgets/FormServeurLicences.h) is the
// view: it shows what the presenter decides and runs the login dialog when asked.
//
// Main thread only.

#include "network/Type_CommIp.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Methode.h"
#include "userbase/Types_BaseUtilisateurs.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class TGestionnaireInvocateursMultiples;
class TObject;
struct IUtilisateurConnecte;
struct IVerrouillageAdministrationAuthentification;

ORV_RESOURCESTRING(EslPrincipal_RS_Controleur, u"Contrôleur")
ORV_RESOURCESTRING(EslPrincipal_RS_Produit, u"ORVENTA")
ORV_RESOURCESTRING(EslPrincipal_RS_Active, u"activé")
ORV_RESOURCESTRING(EslPrincipal_RS_Desactive, u"désactivé")
ORV_RESOURCESTRING(EslPrincipal_RS_ActiverControleur, u"Activer le contrôleur")
ORV_RESOURCESTRING(EslPrincipal_RS_DesactiverControleur, u"Désactiver le contrôleur")
ORV_RESOURCESTRING(EslPrincipal_RS_Connecte, u"connecté")
ORV_RESOURCESTRING(EslPrincipal_RS_DroitsInsuffisants, u"Vos droits sont insuffisants.")
ORV_RESOURCESTRING(EslPrincipal_RS_AccesImpossible, u"Accès impossible !")
ORV_RESOURCESTRING(EslPrincipal_RS_Assistance, u"Assistance")
ORV_RESOURCESTRING(EslPrincipal_RS_MettreAJour, u"Mettre à jour ORVENTA")
ORV_RESOURCESTRING(EslPrincipal_RS_ActiverMAJAuto, u"Activer la mise à jour automatique")
ORV_RESOURCESTRING(EslPrincipal_RS_DesactiverMAJAuto, u"Désactiver la mise à jour automatique")

// The value of the user's session that holds the automatic update's switch.
inline constexpr char16_t ValeurSessionMAJAutomatique[] = u"MAJ Automatique";

inline constexpr char16_t IdGroupePrincipal[] = u"PRNCP";
inline constexpr char16_t IdOngletPlannings[] = u"PLANGS";
inline constexpr char16_t IdOngletUtilisateurs[] = u"UTLS";
inline constexpr char16_t IdOngletParametresConnexion[] = u"PRM_CNX";
inline constexpr char16_t IdOngletParametresSecurite[] = u"PRM_SECR";
inline constexpr char16_t IdAffichageListe[] = u"LISTE";

struct TypeAffichagePrincipal
{
    const char16_t* Onglet;
    const char16_t* Id;
    const char16_t* Legende;
    const char16_t* Hint;
    const char16_t* Icone;
    // The class name of the screen the display shows.
    const char16_t* Fiche;
    bool ActiveCreation;
};

struct TypeOngletPrincipal
{
    const char16_t* Id;
    const char16_t* Classe;
    const char16_t* Legende;
    // The access check of the tab asks for the super user rather than a potential administrator.
    bool Administrateur;
};

// In the order the window creates them.
extern const TypeOngletPrincipal OngletsPrincipaux[4];
extern const TypeAffichagePrincipal AffichagesPrincipaux[7];

class IVueFenetrePrincipale
{
public:
    virtual ~IVueFenetrePrincipale() = default;
    // Ends the in-place input, cancelling it or validating it; True when one was running.
    virtual bool TerminerSaisie(bool AAnnuler) = 0;
    virtual void LibererFiche() = 0;
    virtual void CreerFiche(const TypeAffichagePrincipal& AAffichage) = 0;
    virtual bool FicheAffichee() const = 0;
    virtual void ActualiserFiche() = 0;
    virtual void AfficherPanneauVerrouille(bool AVisible) = 0;
    // The tabs' active flags or the current tab or display changed.
    virtual void ActualiserOnglets() = 0;
    virtual void SetTitre(const QString& ATitre) = 0;
    virtual void SetEtatServeur(const QString& ALibelle, bool AActif, const QString& ABouton) = 0;
    // The menus and buttons the start-up step enables.
    virtual void ActiverCommandes() = 0;
    virtual void ActualiserBoutonVerrou() = 0;
    // The login dialog in super-user or administrator mode, remembering the login; the user
    // identified with the rights of the mode, else False.
    virtual bool Identifier(bool AModeSuperUtilisateur, uint32_t& AUtilisateur) = 0;
};

// What the window works with besides its view; the controller's own by default.
struct TypeServicesFenetrePrincipale
{
    IVerrouillageAdministrationAuthentification* Verrou = nullptr;
    IUtilisateurConnecte* Connecte = nullptr;
    // Where the lock tells its changes.
    TGestionnaireInvocateursMultiples* Gestionnaire = nullptr;
    std::function<bool()> ServeurActif;
    std::function<bool()> Activer;
    // Asks about connected clients first.
    std::function<bool()> Desactiver;
    std::function<bool()> ModeService;
    std::function<QString()> TitreApplication;
    std::function<bool()> AvecServeursDonnees;
    // The application is ending: the server's last state is not worth showing any more.
    std::function<bool()> Terminaison;
    // The automatic update's switch, as the user's session keeps it.
    std::function<bool()> LireMAJAutomatique;
    std::function<void(bool)> EcrireMAJAutomatique;
};

class TPresentateurFenetrePrincipale
{
public:
    TPresentateurFenetrePrincipale(IVueFenetrePrincipale& AVue, TypeServicesFenetrePrincipale AServices);
    ~TPresentateurFenetrePrincipale();
    TPresentateurFenetrePrincipale(const TPresentateurFenetrePrincipale&) = delete;
    TPresentateurFenetrePrincipale& operator=(const TPresentateurFenetrePrincipale&) = delete;

    // The tab control got its tabs (the window shows).
    void OngletsDonnes() { FOngletsDonnes = true; }
    void ApresDemarrage();
    bool VerifierAccesAdministration(bool AAdministrateur, bool AReafficher);
    // The tab's activation query; an inactive tab is refused without a word.
    bool QueryActivationOnglet(const QString& AOnglet);
    bool QueryActivationAffichage(const QString& AOnglet);
    bool QueryChangementPage() { return !FVue.TerminerSaisie(true); }
    // A display became current: its screen replaces the previous one unless the screens are locked.
    void AffichageActive(const QString& AOnglet, const QString& AAffichage);
    bool AfficherAffichage(const QString& AOnglet, const QString& AAffichage, bool AForcer);
    bool ReafficherAffichageCourant(bool AForcer);
    void ClicActivation();
    void ClicVerrou();
    void MettreAJourEtatServeur();
    void ActualiserFicheCourante();
    void SurChangementVerrouillage(TObject* AVerrou, bool AVerrouille);
    // Follows the server of that notification manager (nil: none), and no longer the previous
    // one: its activation changes the state line, a change of the user base or of the
    // connected clients refreshes the screen shown.
    void SetGestionnaireServeur(TGestionnaireInvocateursMultiples* AGestionnaire);
    void SurChangementActivationTcp(bool AActive);
    void SurChangementBaseUtilisateurs(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent);
    void SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                        const TypeTableauInfosConnexions& AInfos);
    void MaJTitre();
    bool PeutFermer();
    // The caption of the command that switches the automatic update, for its current state.
    static QString LegendeMAJAutomatique(bool AActive);
    // The switch, once the super user has proved who they are; the command's new caption, empty
    // when nothing changed.
    QString BasculerMAJAutomatique();

    QString OngletCourant() const { return FOngletCourant; }
    QString AffichageCourant(const QString& AOnglet) const;
    bool OngletActif(const QString& AOnglet) const;
    QString Titre() const { return FTitre; }
    static const TypeAffichagePrincipal* TrouverAffichage(const QString& AOnglet, const QString& AAffichage);
    static const TypeOngletPrincipal* TrouverOnglet(const QString& AOnglet);

private:
    struct TypeEtatOnglet
    {
        QString Id;
        bool Actif = true;
        QString AffichageCourant;
    };
    TypeEtatOnglet* Etat(const QString& AOnglet);
    const TypeEtatOnglet* Etat(const QString& AOnglet) const;
    bool Verrouille() const;
    bool EstSuperUtilisateurConnecte() const;

    void AbonnerServeur(bool AAbonner);

    IVueFenetrePrincipale& FVue;
    TypeServicesFenetrePrincipale FServices;
    TGestionnaireInvocateursMultiples* FGestionnaireServeur = nullptr;
    std::vector<TypeEtatOnglet> FOnglets;
    QString FOngletCourant;
    QString FTitre;
    bool FOngletsDonnes = false;
    // The start step has run: until then no screen is made, whatever the lock says.
    bool FDemarre = false;
};

} // namespace orv
