#pragma once
// Putting the controller's server in service and stopping it. Whatever stands in the way is
// raised as an EErreurActivationDesactivationServeur, which handles itself (shows its message,
// asks the administrator, or changes the context) and says whether to try again; the two
// retry loops drive this for the screens, the service and the remote administration.
//
// In service mode nobody sits before the screen: messages close by themselves after 10 s and a
// question takes whatever the service's message handler answers; nothing waits for a click.

#include "network/Types_ClientServeur.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace orv {

struct IGestionPublicationControleur;

ORV_RESOURCESTRING(ActivationServeur_RS_UnConnecte_S, u"Un %s est connecté.")
ORV_RESOURCESTRING(ActivationServeur_RS_NConnectes_DS, u"%d %s sont connectés.")
ORV_RESOURCESTRING(ActivationServeur_RS_UnUtilisateur, u"Un utilisateur est connecté.")
ORV_RESOURCESTRING(ActivationServeur_RS_NUtilisateurs_D, u"%d utilisateurs sont connectés.")
ORV_RESOURCESTRING(ActivationServeur_RS_BasePubliee_S, u"La base est publiée sur Internet avec %s.")
ORV_RESOURCESTRING(ActivationServeur_RS_ConfirmerArret, u"Confirmez-vous l'arrêt du contrôleur ?")
// The product has no edition name for a relay: the line names it this way.
ORV_RESOURCESTRING(ActivationServeur_RS_Relais_S, u"Relais %s")

// How long a message stays in service mode.
inline constexpr int32_t DelaiMessageServiceMs = 10000;

// The kinds of connected clients counted before a stop, in this order.
enum TypeGenreConnecte : int {
    GC_ServeurDonnees,
    GC_ServeurHttp,
    GC_ServeurServiceWeb,
    GC_Relais,
    GC_UtilisateurModification,
    GC_UtilisateurConsultation,
    GC_UtilisateurModificationRestreinte,
    GC_Administrateur,
    GC_Invite,
    GC_SuperUtilisateur,
    GC_Nombre
};
using TypeNbConnectesParGenre = std::array<int32_t, GC_Nombre>;

class EErreurActivationDesactivationServeur : public Exception
{
    ORV_CLASSE(EErreurActivationDesactivationServeur, Exception)
public:
    EErreurActivationDesactivationServeur(const QString& ATitre, const QString& AMessage, bool ARecuperable);

    // May change the context; True when the operation is to be tried again.
    virtual bool GererErreur(TContexteActivationDesactivation* AContexte) = 0;
    // As an error; in service mode, a message that closes by itself.
    void AfficherMessageDErreur() const;

    const QString& Titre() const { return FTitre; }
    bool Recuperable() const { return FRecuperable; }

protected:
    QString FTitre;
    bool FRecuperable;
};

class EErreurRecuperableActivationDesactivationServeur : public EErreurActivationDesactivationServeur
{
    ORV_CLASSE(EErreurRecuperableActivationDesactivationServeur, EErreurActivationDesactivationServeur)
public:
    EErreurRecuperableActivationDesactivationServeur(const QString& ATitre, const QString& AMessage)
        : EErreurActivationDesactivationServeur(ATitre, AMessage, true)
    {}
    // Shows nothing, never retries.
    bool GererErreur(TContexteActivationDesactivation* AContexte) override;
};

class EErreurNonRecuperableActivationDesactivationServeur : public EErreurActivationDesactivationServeur
{
    ORV_CLASSE(EErreurNonRecuperableActivationDesactivationServeur, EErreurActivationDesactivationServeur)
public:
    EErreurNonRecuperableActivationDesactivationServeur(const QString& ATitre, const QString& AMessage)
        : EErreurActivationDesactivationServeur(ATitre, AMessage, false)
    {}
    // Shows the message, never retries.
    bool GererErreur(TContexteActivationDesactivation* AContexte) override;
};

// A service is declared for the controller and this program is not that service.
class EErreurMiseEnServiceServiceNTPresent : public EErreurNonRecuperableActivationDesactivationServeur
{
    ORV_CLASSE(EErreurMiseEnServiceServiceNTPresent, EErreurNonRecuperableActivationDesactivationServeur)
public:
    using EErreurNonRecuperableActivationDesactivationServeur::EErreurNonRecuperableActivationDesactivationServeur;
};

// Clients are connected that a stop would cut off: the administrator is asked to confirm.
class EErreurArretMiseEnServiceClientsConnectes : public EErreurActivationDesactivationServeur
{
    ORV_CLASSE(EErreurArretMiseEnServiceClientsConnectes, EErreurActivationDesactivationServeur)
public:
    EErreurArretMiseEnServiceClientsConnectes(const QString& ANomServeurDonnees,
                                              const TypeNbConnectesParGenre& ANbConnectes);

    // Yes takes the check of connected clients away from the deactivation context and retries;
    // No, or a context that is not a deactivation's, ends the loop.
    bool GererErreur(TContexteActivationDesactivation* AContexte) override;

    const QString& NomServeurDonnees() const { return FNomServeurDonnees; }
    const TypeNbConnectesParGenre& NbConnectesParGenre() const { return FNbConnectesParGenre; }

protected:
    // The title and the message are made again by each class's constructor, the calls of a
    // constructor reaching only the class built so far.
    void Composer();
    virtual QString TitreErreur(const QString& ANomServeurDonnees);
    virtual QString MessageErreur(const TypeNbConnectesParGenre& ANbConnectes);

    QString FNomServeurDonnees;
    TypeNbConnectesParGenre FNbConnectesParGenre;
};

// The controller's wording: no title, one line per kind of program connected, then the question.
class EErreurArretMiseEnServiceClientsConnectesOVControleur : public EErreurArretMiseEnServiceClientsConnectes
{
    ORV_CLASSE(EErreurArretMiseEnServiceClientsConnectesOVControleur, EErreurArretMiseEnServiceClientsConnectes)
public:
    EErreurArretMiseEnServiceClientsConnectesOVControleur(const QString& ANomServeurDonnees,
                                                          const TypeNbConnectesParGenre& ANbConnectes);

protected:
    QString TitreErreur(const QString& ANomServeurDonnees) override;
    QString MessageErreur(const TypeNbConnectesParGenre& ANbConnectes) override;
};

// Whether the program runs as the controller's service.
bool EstEnModeService();

// Both protocols, no check; repeated while an activation error asks for it. Any other failure
// is shown and answers False; APortOccupe, when given, says whether it was a port that could not
// be bound. Never raises an Exception.
bool ActiverServeurAvecReprise(IGestionPublicationControleur* APublication, bool* APortOccupe = nullptr);

// A service whose start finds its port taken (another program holds it for a while, a previous
// run not yet gone) tries again every IntervalleMs, at most Tentatives times in all, then gives
// up through AAbandon (the program ends with a failure status, so that the service manager
// starts it again): it never stays up serving nothing. Any other failure is not tried again.
class TRepriseActivationService
{
public:
    static constexpr int IntervalleDefautMs = 5000;
    static constexpr int TentativesDefaut = 12;

    // ATentative activates once and says whether the server now serves, and whether a port was
    // taken.
    using TTentative = std::function<bool(bool& APortOccupe)>;
    TRepriseActivationService(TTentative ATentative, std::function<void()> AAbandon,
                              int AIntervalleMs = IntervalleDefautMs, int ATentatives = TentativesDefaut);
    ~TRepriseActivationService();
    TRepriseActivationService(const TRepriseActivationService&) = delete;
    TRepriseActivationService& operator=(const TRepriseActivationService&) = delete;

    // The first attempt now, the next ones on a timer (when an event loop runs).
    void Demarrer();
    // One attempt; True when nothing more is to be tried (served, another failure, or given
    // up). Tests call it in place of the timer.
    bool Tenter();
    int TentativesFaites() const { return FFaites; }

private:
    TTentative FTentative;
    std::function<void()> FAbandon;
    int FIntervalleMs;
    int FTentatives;
    int FFaites = 0;
    bool FTermine = false;
    std::unique_ptr<QTimer> FTimer;
};
// Both protocols, reason 4, connected clients checked unless ASansVerification.
bool DesactiverServeurAvecReprise(IGestionPublicationControleur* APublication, bool ASansVerification);

} // namespace orv
