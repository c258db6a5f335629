#pragma once
// The controller's network server, assembled: the black list, the limiter of presence
// requests, the server on "49300" for UDP and TCP with its host information, and the
// client/server security parameters, registered for the administration. The module also stops
// the server when another controller answers its discovery on the same port, and marks a data
// server or a secondary server stopped when its connection goes.
//
// Datagrams can be forged, so an answer to discovery stops nothing by itself: the controller it
// names is first reached on the TCP port it gave. Even a controller's host record there proves
// nothing about another machine (anyone can answer with "ORVENTA" and a port): only a
// controller on this machine, at one of its own addresses, stops this one. One elsewhere is
// journaled as a warning and shown, and the server goes on; so is anything else.

#include "controller/KxServeur.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <netinet/in.h>

#include <functional>
#include <memory>
#include <vector>

namespace orv {

class TClassBlackListageClientServeur;
class TConfirmationServeurDistant;
enum class TypeResultatConfirmation : uint8_t;
class TClassLimitationDemandeDePresence;
class TParametreSecuriteClientServeur;
struct TypeClientPresent;

ORV_RESOURCESTRING(
    Module_ServeurLicencesOV_RS_FormatErreurAutreControleur,
    u"Impossible d'activer ce contrôleur : détection d'un autre Contrôleur ORVENTA à l'adresse %s avec le "
    u"même port d'écoute (%s) !")
ORV_RESOURCESTRING(Module_ServeurLicencesOV_RS_AutreControleurDistant_SS,
                   u"Un autre Contrôleur ORVENTA répond à l'adresse %s avec le même port d'écoute (%s) : ce "
                   u"contrôleur continue de servir.")
ORV_RESOURCESTRING(Module_ServeurLicencesOV_RS_AutreControleurNonConfirme_SSS,
                   u"Un autre Contrôleur ORVENTA s'est annoncé à l'adresse %s (port TCP %s) sans être confirmé (%s) : "
                   u"l'annonce est ignorée.")
ORV_RESOURCESTRING(Module_ServeurLicencesOV_RS_ConfirmationSansReponse, u"pas de réponse")
ORV_RESOURCESTRING(Module_ServeurLicencesOV_RS_ConfirmationNonConforme, u"la réponse n'est pas celle d'un contrôleur")
ORV_RESOURCESTRING(Module_ServeurLicencesOV_RS_ConfirmationCeControleur, u"c'est l'adresse de ce contrôleur")
ORV_RESOURCESTRING(Module_ServeurLicencesOV_RS_ConfirmationsEnCours_S,
                   u"Annonce d'un autre Contrôleur ORVENTA à l'adresse %s ignorée : trop de vérifications en cours")

class TModuleServeurLicencesOV : public TObjetInterfacable
{
    ORV_CLASSE(TModuleServeurLicencesOV, TObjetInterfacable)
public:
    static constexpr const char16_t* PortParDefaut = u"49300";
    static constexpr const char16_t* NomApplication = u"OV";

    // Not freed at zero references: the controller frees it at stop. AInvocateurs is not owned.
    TModuleServeurLicencesOV(const Ref<IPersistanceParametresApplicatif>& APersistance,
                             TGestionnaireInvocateursMultiples* AInvocateurs);
    ~TModuleServeurLicencesOV() override;

    TKxServeurLicences* Serveur() const { return FServeur.get(); }
    TParametreSecuriteClientServeur* ParametresSecurite() const { return FParametresSecurite.get(); }
    TClassBlackListageClientServeur* BlackList() const { return FBlackList.get(); }
    TClassLimitationDemandeDePresence* Limitation() const { return FLimitation.get(); }

    // Checks at once running; a further announcement is journaled and ignored meanwhile.
    static constexpr int NombreMaximumConfirmations = 4;

    // Another server answered this one's discovery, within the window after its activation,
    // and named its TCP port (the UDP layer drops later answers and the echoes of this server's
    // own requests). Its TCP port is reached without holding the loop; when a controller's host
    // record answers there from an address of this machine, the server stops, the sender's
    // address and port go to the event journal, and the administrator is told. A controller
    // at another address is journaled as a warning and shown, and the server goes on. No
    // answer, another answer, or this controller's own address is journaled and ignored.
    void SurDetectionServeurPresent(const sockaddr_in& AAdresse, const TypeClientPresent& AServeur);
    // Ends the checks whose delay has passed (their timers do it in the program; a test calls
    // it after moving the network clock).
    void VerifierConfirmations();
    int NombreConfirmationsEnCours() const;
    void SetDelaiConfirmationMs(int ADelai) { FDelaiConfirmationMs = ADelai; }
    // Whether an address is one of this machine's own (the loopback, or an address of one of its
    // interfaces); a test may answer otherwise.
    std::function<bool(const sockaddr_in& AAdresse)> EstAdresseDeCetteMachine;
    // Connections gone: their data server or secondary server, when running, is stopped in the
    // user base on the controller's behalf.
    void SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                        const TypeTableauInfosConnexions& AInfosConnexions);

private:
    void AbonnerDeconnexions(bool AAbonner);
    void ConclureConfirmation(const sockaddr_in& AAdresse, uint16_t APortTcp, TypeResultatConfirmation AResultat);
    void ArreterPourAutreControleur(const sockaddr_in& AAdresse);
    void SignalerAutreControleurDistant(const sockaddr_in& AAdresse);
    // The listening port this controller shares with the other: its own UDP port, the one its
    // discovery went out on.
    QString PortEcouteCommun() const;
    void JournaliserAnnonceIgnoree(const QString& AMessage);
    // Whether that TCP end point is this controller's own listening one.
    bool EstCeControleur(const sockaddr_in& AAdresse, uint16_t APortTcp) const;
    static void RemplirInfosHostServeur(TKxServeur* AServeur, TypeEnvoiHostServeur& AInfos);

    TObjetPossede<TKxServeurLicences> FServeur;
    TObjetPossede<TParametreSecuriteClientServeur> FParametresSecurite;
    TObjetPossede<TClassBlackListageClientServeur> FBlackList;
    TObjetPossede<TClassLimitationDemandeDePresence> FLimitation;
    Ref<IPersistanceParametresApplicatif> FPersistance;
    TGestionnaireInvocateursMultiples* FInvocateurs;
    bool FAdminEnregistre = false;
    // Finished ones are freed at the next announcement or with the module: never from their
    // own outcome.
    std::vector<std::unique_ptr<TConfirmationServeurDistant>> FConfirmations;
    int FDelaiConfirmationMs;
};

} // namespace orv
