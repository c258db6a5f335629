#pragma once
// The admin lock of the controller's screens. The screens are locked whenever nobody is logged on
// to them, and lock again after a chosen delay without keyboard or mouse input.
// TControleurActiviteUtilisateur watches the application's input (an event filter on the
// application: only input that reaches the main thread's queue counts) and counts the delay;
// TVerrouillageAdmin holds the locked state and, when the delay runs out, queues a deferred lock
// that first closes the other windows and ends any edit; TVerrouillageApplicationOV also knows
// who is logged on: logging on unlocks, logging off locks. The lock button and its menu belong to
// the screens, reached through the screens' factory (controller/I_EcransControleur.h).
//
// Persisted: the section "ControleurActiviteUtilisateur" (VERSION 1) of the parameter file with
// "Delai", the delay in seconds, 0 to 86400 (a value out of bounds is brought back within them).
//
// Main thread only; one watcher per process.

#include "controller/TraitementDiffere.h"
#include "foundation/MotDePasseChiffre.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Methode.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace orv {

class TGestionnaireInvocateursMultiples;

ORV_RESOURCESTRING(VerrouillageAdmin_RS_DelaiAvantVerrouillage, u"Délai avant verrouillage")
ORV_RESOURCESTRING(VerrouillageAdmin_RS_Deverrouiller, u"Déverrouiller l'accès à l'application.")
ORV_RESOURCESTRING(VerrouillageAdmin_RS_Verrouiller, u"Verrouiller l'accès à l'application.")
ORV_RESOURCESTRING(VerrouillageAdmin_RS_ClicDroit, u"Clic droit pour paramétrer le délais de verrouillage automatique.")

inline constexpr char16_t SectionControleurActiviteUtilisateur[] = u"ControleurActiviteUtilisateur";
inline constexpr char16_t NoeudDelaiControleurActivite[] = u"Delai";
inline constexpr int32_t DelaiVerrouillageParDefaut = 180;
// A day: beyond it the lock would as well be off, and a bigger number is a typing error.
inline constexpr int32_t DelaiVerrouillageMaximum = 86400;

// The delay ran out (the watcher, its delay in seconds).
using TNotificationVerrouillageIU = TMethode<void(TObject* AControleur, int32_t ADelai)>;
// The lock changed (the lock, its new state).
using TNotificationChangementVerrouillageIU = TMethode<void(TObject* AVerrou, bool AVerrouille)>;

struct IControleurActiviteUtilisateur : IInterface
{
    static constexpr TGUID IID = "{5B8E2C41-7F3A-4D96-A1E0-9C4D6B2F8E73}"_guid;
    virtual void Arreter() = 0;
    // Off with a delay of 0; otherwise the interval set and, when not counting, the count started.
    virtual void Demarrer() = 0;
    // Stores the delay (brought within 0..86400) and saves it.
    virtual void SetDelai(int32_t ASecondes) = 0;
    virtual bool EstActif() = 0;
    virtual int32_t GetDelai() = 0;
    virtual void InitialiserDelai() = 0;
    virtual QDateTime GetHeureExpiration() = 0;

protected:
    ~IControleurActiviteUtilisateur() = default;
};

struct IVerrouillageAdministrationAuthentification : IInterface
{
    static constexpr TGUID IID = "{C2D7A9E4-3B61-4F58-8E0D-6A1F5C3B9D24}"_guid;
    virtual bool EstVerrouille() = 0;
    virtual void SetVerrouille(bool AVerrouille) = 0;
    virtual int32_t GetDelai() = 0;
    // The new delay applies at once.
    virtual void SetDelai(int32_t ASecondes) = 0;
    virtual void ActiverControleActivite(bool AActif) = 0;
    virtual QDateTime GetHeureExpiration() = 0;
    // Whether the countdown runs (the panel reads "off" otherwise).
    virtual bool ControleActiviteActif() = 0;
    // Through the screens' factory; nothing without screens.
    virtual void AttacherBouton(QWidget* ABouton, bool AAvecPanneau, bool AAjusterParent) = 0;
    virtual void MettreAJourBouton(QWidget* ABouton) = 0;

protected:
    ~IVerrouillageAdministrationAuthentification() = default;
};

struct IUtilisateurConnecte : IInterface
{
    static constexpr TGUID IID = "{E9A4F0B7-2C85-4D13-B6E2-1F7C8A3D5B96}"_guid;
    // The article number in the users table of the user logged on to the screens; 0 for none.
    virtual uint32_t GetNumeroUtilisateur() = 0;
    // A user unlocks; 0, or a number that names no user, logs off and locks.
    virtual void SetNumeroUtilisateur(uint32_t ANumero) = 0;
    virtual TypeLoginChiffre GetLogin() = 0;

protected:
    ~IUtilisateurConnecte() = default;
};

// The watcher's clock, replaced by tests.
using TypeHorlogeActivite = std::function<QDateTime()>;

class TControleurActiviteUtilisateur : public TObjetInterfacable, public IControleurActiviteUtilisateur
{
    ORV_CLASSE(TControleurActiviteUtilisateur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IControleurActiviteUtilisateur)
public:
    // ADelai 0: the default; then the saved "Delai", when it reads as a number.
    TControleurActiviteUtilisateur(const Ref<IPersistanceParametresApplicatif>& AParametres, int32_t ADelai,
                                   TypeHorlogeActivite AHorloge = {});
    ~TControleurActiviteUtilisateur() override;

    void Arreter() override;
    void Demarrer() override;
    void SetDelai(int32_t ASecondes) override;
    bool EstActif() override;
    int32_t GetDelai() override { return FDelai; }
    void InitialiserDelai() override { FDelai = DelaiVerrouillageParDefaut; }
    QDateTime GetHeureExpiration() override { return FExpiration; }

    // The countdown's tick: what the delay's end does, then the count stops.
    void SurFinDelai();
    // What the input filter does with one event; True when it restarted the count.
    bool TraiterEvenement(QEvent* AEvenement);
    // Whether the application is the active one (mouse moves count only then); replaced by tests.
    void SetApplicationActive(std::function<bool()> AActive) { FApplicationActive = std::move(AActive); }

    static TControleurActiviteUtilisateur* Courant();

protected:
    virtual void DelaiEcoule() {}

private:
    class TFiltre;
    void Redemarrer();
    void Charger();
    void Sauver();
    QDateTime Maintenant() const;

    Ref<IPersistanceParametresApplicatif> FParametres;
    int32_t FDelai = 0;
    TypeHorlogeActivite FHorloge;
    std::function<bool()> FApplicationActive;
    std::unique_ptr<QTimer> FMinuterie;
    std::unique_ptr<TFiltre> FFiltre;
    QDateTime FExpiration;
    QPoint FDernierePosition{-1, -1};
};

// The delay's end told through the application's notifications.
class TControleurActiviteUtilisateurVerrouillageIU : public TControleurActiviteUtilisateur
{
    ORV_CLASSE(TControleurActiviteUtilisateurVerrouillageIU, TControleurActiviteUtilisateur)
public:
    TControleurActiviteUtilisateurVerrouillageIU(TGestionnaireInvocateursMultiples* AGestionnaire,
                                                 const Ref<IPersistanceParametresApplicatif>& AParametres,
                                                 int32_t ADelai, TypeHorlogeActivite AHorloge = {})
        : TControleurActiviteUtilisateur(AParametres, ADelai, std::move(AHorloge)), FGestionnaire(AGestionnaire)
    {}

protected:
    void DelaiEcoule() override;

private:
    TGestionnaireInvocateursMultiples* FGestionnaire;
};

// A deferred item that first has every other window closed and any edit ended; it may run only
// once nothing was left to close or end.
class TTraitementDiffereApresSortieSaisieEtFermetureFiches : public TTraitementDiffere
{
    ORV_CLASSE(TTraitementDiffereApresSortieSaisieEtFermetureFiches, TTraitementDiffere)
public:
    // AFiche: the window to keep (the main window when nil).
    explicit TTraitementDiffereApresSortieSaisieEtFermetureFiches(QWidget* AFiche);
    bool PeutEtreExecute() override { return !FermerEtTerminer(); }

protected:
    // True when a window was asked to close or an edit was in progress.
    bool FermerEtTerminer();

private:
    QWidget* FFiche;
};

class TTraitementVerrouillageDiffere : public TTraitementDiffereApresSortieSaisieEtFermetureFiches
{
    ORV_CLASSE(TTraitementVerrouillageDiffere, TTraitementDiffereApresSortieSaisieEtFermetureFiches)
public:
    TTraitementVerrouillageDiffere(IVerrouillageAdministrationAuthentification* AVerrou, QWidget* AFiche)
        : TTraitementDiffereApresSortieSaisieEtFermetureFiches(AFiche), FVerrou(AVerrou)
    {}
    bool Executer() override;
    // The lock goes away before the queue: the item then does nothing.
    void Oublier() { FVerrou = nullptr; }

private:
    // Not counted: the lock holds the item while it waits, and a counted reference back would
    // keep both alive.
    IVerrouillageAdministrationAuthentification* FVerrou;
};

class TVerrouillageAdmin : public TObjetInterfacable, public IVerrouillageAdministrationAuthentification
{
    ORV_CLASSE(TVerrouillageAdmin, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IVerrouillageAdministrationAuthentification)
public:
    // Without a watcher, one of TControleurActiviteUtilisateurVerrouillageIU with the default
    // delay (or the saved one) over AParametres.
    TVerrouillageAdmin(TGestionnaireInvocateursMultiples* AGestionnaire,
                       const Ref<IControleurActiviteUtilisateur>& AControleur,
                       const Ref<IPersistanceParametresApplicatif>& AParametres);
    ~TVerrouillageAdmin() override;

    bool EstVerrouille() override { return FVerrouille; }
    void SetVerrouille(bool AVerrouille) override;
    int32_t GetDelai() override { return FControleur->GetDelai(); }
    void SetDelai(int32_t ASecondes) override;
    void ActiverControleActivite(bool AActif) override;
    QDateTime GetHeureExpiration() override { return FControleur->GetHeureExpiration(); }
    bool ControleActiviteActif() override { return FControleur->EstActif(); }
    void AttacherBouton(QWidget* ABouton, bool AAvecPanneau, bool AAjusterParent) override;
    void MettreAJourBouton(QWidget* ABouton) override;

    IControleurActiviteUtilisateur* Controleur() const { return FControleur.get(); }

private:
    // The delay ran out: the deferred lock is queued (at most one at a time).
    void SurVerrouillageIU(TObject* AControleur, int32_t ADelai);

    Ref<IControleurActiviteUtilisateur> FControleur;
    bool FVerrouille = false;
    TGestionnaireInvocateursMultiples* FGestionnaire;
    // Held here too: while the queue also holds it, the lock still waits.
    Ref<TTraitementVerrouillageDiffere> FVerrouillageEnAttente;
};

class TVerrouillageApplicationOV : public TVerrouillageAdmin, public IUtilisateurConnecte
{
    ORV_CLASSE(TVerrouillageApplicationOV, TVerrouillageAdmin)
    ORV_INTERFACES(TVerrouillageAdmin, IUtilisateurConnecte)
public:
    using TVerrouillageAdmin::TVerrouillageAdmin;

    uint32_t GetNumeroUtilisateur() override;
    void SetNumeroUtilisateur(uint32_t ANumero) override;
    TypeLoginChiffre GetLogin() override;

private:
    uint32_t FIdentUtilisateur = 0;
};

// The text of the countdown panel: "off" while locked or not counting, the time left as
// nn'ss'' below an hour and as hh:nn from an hour on.
QString TexteDelaiAvantVerrouillage(bool AVerrouille, bool AActif, const QDateTime& AExpiration,
                                    const QDateTime& AMaintenant);

inline Ref<IVerrouillageAdministrationAuthentification> GetVerrouillageAdministration()
{
    return GetExtensionInterface<IVerrouillageAdministrationAuthentification>();
}
inline Ref<IUtilisateurConnecte> GetUtilisateurConnecte()
{
    return GetExtensionInterface<IUtilisateurConnecte>();
}

} // namespace orv
