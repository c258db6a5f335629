#pragma once
// The controller's end of the client/server protocol. On top of the endpoint it registers the
// handshake's rows (identification, authentication, login and its cancellation), decides
// whether a connection may have an order run, runs every TCP order as the user of its
// connection (the acting-user context is put back afterwards, also when the order raises),
// relays or refuses the orders that are not for it, answers discovery with its host
// information, keeps the connected-client records current and sends every change of the user
// base to the programs that keep a copy of it.
//
// Rights come from the user the connection authenticated as, never from the kind of program
// the peer says it is: a data server, a relay or an HTTP server acts with the rights of the
// account it identified with, which must be an account allowed to administer it. Every order
// but those of the handshake needs an authenticated connection, and a request also needs the
// connection to cipher both ways and, from a client, a granted login.
//
// The hooks below are optional: unset, each takes the default its use states.

#include "endpoint/ClientServeur.h"
#include "network/BlocReutilise.h"
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
#include "network/TravauxHorsBoucle.h"
#include "network/Type_CommIp.h"
#include "platform/rtl/ResourceString.h"
#include "userbase/Types_BaseUtilisateurs.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orv {

class TClassBlackListageClientServeur;
class TClassLimitationDemandeDePresence;
class TKxServeur;
class TCacheClesIdentification;
class TCommunicationTcpServeur;
enum class TypeFormeCleIdentification : uint8_t;

ORV_RESOURCESTRING(KxServeur_RS_RetransmissionImpossible,
                   u"Impossible de retransmettre l'ordre réseau au destinataire approprié (non actif) !")
ORV_RESOURCESTRING(KxServeur_RS_ClientInconnu, u"Client inconnu")
ORV_RESOURCESTRING(KxServeur_RS_ClientIndetermine, u"??????")
// The line journaled when the server is active: where it listens, and where the remote
// administration answers when it is on.
ORV_RESOURCESTRING(KxServeur_RS_ServeurActif, u"Serveur actif")
ORV_RESOURCESTRING(KxServeur_RS_AEcouteTcpUdp_SS, u"à l'écoute sur TCP %s et UDP %s.")
ORV_RESOURCESTRING(KxServeur_RS_AEcouteTcp_S, u"à l'écoute sur TCP %s (UDP désactivé).")
ORV_RESOURCESTRING(KxServeur_RS_AEcouteUdp_S, u"à l'écoute sur UDP %s (TCP désactivé).")
ORV_RESOURCESTRING(KxServeur_RS_AdministrationADistance_S, u" Administration à distance sur %s")

// The server's events, raised to every handler of the type registered in its multicast manager.
struct TEvenementChangementClientsPresents_Tag;
using TEvenementChangementClientsPresents = TEvenementClientServeur<TEvenementChangementClientsPresents_Tag, void()>;
ORV_NOM_TYPE(TEvenementChangementClientsPresents, "TEvenementChangementClientsPresents")

struct TEvenementChangementsClientsConnectes_Tag;
using TEvenementChangementsClientsConnectes =
    TEvenementClientServeur<TEvenementChangementsClientsConnectes_Tag,
                            void(TypeGenreChangementClientsConnectes AChangement,
                                 const TypeTableauInfosConnexions& AInfosConnexions)>;
ORV_NOM_TYPE(TEvenementChangementsClientsConnectes, "TEvenementChangementsClientsConnectes")

// The answers of the handshake, once sent: the connection, the kind of its user, the result,
// the connection's state, the extended identifier and the user's identifier.
struct TEvenementReponseIdentification_Tag;
using TEvenementReponseIdentification =
    TEvenementClientServeur<TEvenementReponseIdentification_Tag,
                            void(int32_t AIdentConnexion, uint8_t AGenreUtilisateur, TypeResultatReponseLogin AResultat,
                                 TypeStatutConnection AStatut, uint32_t AIdentEtendu, uint32_t AIdentUtilisateur)>;
ORV_NOM_TYPE(TEvenementReponseIdentification, "TEvenementReponseIdentification")

struct TEvenementReponseAuthentification_Tag;
using TEvenementReponseAuthentification =
    TEvenementClientServeur<TEvenementReponseAuthentification_Tag,
                            void(int32_t AIdentConnexion, uint8_t AGenreUtilisateur, TypeResultatReponseLogin AResultat,
                                 TypeStatutConnection AStatut, uint32_t AIdentEtendu, uint32_t AIdentUtilisateur)>;
ORV_NOM_TYPE(TEvenementReponseAuthentification, "TEvenementReponseAuthentification")

struct TEvenementReponseLogin_Tag;
using TEvenementReponseLogin =
    TEvenementClientServeur<TEvenementReponseLogin_Tag,
                            void(int32_t AIdentConnexion, uint8_t AGenreUtilisateur, TypeResultatReponseLogin AResultat,
                                 TypeStatutConnection AStatut, uint32_t AIdentEtendu, uint32_t AIdentUtilisateur)>;
ORV_NOM_TYPE(TEvenementReponseLogin, "TEvenementReponseLogin")

struct TEvenementAnnulationLogin_Tag;
using TEvenementAnnulationLogin = TEvenementClientServeur<TEvenementAnnulationLogin_Tag, void(int32_t AIdentConnexion)>;
ORV_NOM_TYPE(TEvenementAnnulationLogin, "TEvenementAnnulationLogin")

// What a successful identification stores in the connection's record.
struct TypeResultatIdentification
{
    uint8_t GenreUtilisateur = 0;
    uint32_t IdentUtilisateur = 0;
    uint32_t IdentEtendu = 0;
    // The 16 clear bytes of the identification block.
    TypeMasqueCryptage Masque{};
    TypeLoginChiffre Login;
    TypeMotDePasseChiffre MotDePasse;
    TypeLoginChiffre LoginEtendu;
    TypeMotDePasseChiffre MotDePasseEtendu;
    QString StrIdentiteClient;
};

// IServeur names four operations as the endpoint does, with another meaning: the adapter
// takes them to names of their own, so that one object answers both.
struct TAdaptateurIServeur : IServeur
{
    // TCP or UDP active (the endpoint's GetActif is TCP only).
    bool GetActif() final { return ServeurActif(); }
    // The communication objects' local ports as they are (the endpoint's port operations
    // remember the first value given).
    QString GetPortUdp() final { return PortLocalUdp(); }
    void SetPortUdp(const QString& APort) final { DefinirPortLocalUdp(APort); }
    QString GetPortTcp() final { return PortLocalTcp(); }
    void SetPortTcp(const QString& APort) final { DefinirPortLocalTcp(APort); }

    virtual bool ServeurActif() = 0;
    virtual QString PortLocalUdp() = 0;
    virtual void DefinirPortLocalUdp(const QString& APort) = 0;
    virtual QString PortLocalTcp() = 0;
    virtual void DefinirPortLocalTcp(const QString& APort) = 0;

protected:
    ~TAdaptateurIServeur() = default;
};

class TKxServeur : public TKxClientServeur, public TAdaptateurIServeur
{
    ORV_CLASSE(TKxServeur, TKxClientServeur)
    ORV_INTERFACES(TKxClientServeur, IServeur)
public:
    // --- hooks ---------------------------------------------------------------------------------
    // The UDP table of present clients changed.
    using TSurChangementPresence = std::function<void(TKxServeur* AServeur)>;
    // Completes the host information sent to a client (after the TCP port, before the data
    // server's identifier).
    using TRemplirInfosHostServeur = std::function<void(TKxServeur* AServeur, TypeEnvoiHostServeur& AInfos)>;
    // A guest login of a requester of one kind: True accepts; a refusal answers AResultat.
    using TSurDemandeInvite =
        std::function<bool(TKxServeur* AServeur, const TypeClientIP& AClient, TypeResultatReponseLogin& AResultat)>;
    // A restricted modification: True accepts.
    using TSurDemandeModifRestreinte = std::function<bool(TKxServeur* AServeur, const TypeClientIP& AClient)>;
    // A client identifying with a login mode other than 0: the outputs hold the guest user's
    // login and identifier; 1 accepts, and the outputs are stored as they are left.
    using TSurIdentificationModeLogin =
        std::function<int(TKxServeur* AServeur, const TypeClientIP& AClient, const QByteArray& ABloc,
                          TypeResultatIdentification& AResultat, uint8_t AModeDeLogin)>;
    // What a client sent about its host.
    using TSurReceptionHostClientServeur =
        std::function<void(TKxServeur* AServeur, int32_t AIdentConnexion, const TypeEnvoiHostClient& AHost)>;
    // Around a request of that connection.
    using TSurRequete = std::function<void(TKxServeur* AServeur, int32_t AIdentConnexion)>;
    // A granted login, before it is stored and answered: may change the result and the state.
    using TObservateurLogin =
        std::function<void(TKxServeur* AServeur, TypeGenreProcess AGenreClient, uint8_t AGenreUtilisateur,
                           TypeResultatReponseLogin& AResultat, TypeStatutConnection& AStatut)>;
    // Whether a connection may have an order run (connection, order name, the frame's special
    // authorisations and interlocutor); set, its verdict joins the server's own rule.
    using TSurTraitementOrdreReseauAutoriseServeur =
        std::function<bool(int32_t AIdentConnexion, const QString& ANomOrdre, int32_t AAutorisationsSpeciales,
                           int32_t AIdentifiantInterlocuteur)>;

    TSurChangementPresence FSurChangementPresence;
    TRemplirInfosHostServeur FSurRemplirInfosHostServeur;
    TSurDemandeInvite FSurDemandeInviteServeurDonnees;
    TSurDemandeInvite FSurDemandeInviteServeurSecondaire;
    TSurDemandeInvite FSurDemandeInviteRelais;
    TSurDemandeInvite FSurDemandeInviteClient;
    TSurDemandeModifRestreinte FSurDemandeModifRestreinte;
    TSurIdentificationModeLogin FSurIdentificationModeLogin;
    TSurReceptionHostClientServeur FSurReceptionHostClient;
    TSurRequete FSurDebutRequete;
    TSurRequete FSurFinRequete;
    TObservateurLogin FObservateurLogin;
    TSurTraitementOrdreReseauAutoriseServeur FSurTraitementOrdreReseauAutorise;
    // Whether an address is this machine's own; unset, the loopback network. An account whose
    // password is empty is logged in only from there, where its password can be set.
    std::function<bool(const sockaddr_in& AAdresse)> FEstAdresseLocale;

    // --- creation ------------------------------------------------------------------------------
    // Neither the black list nor the limiter is owned; either may be nil (no black-list event
    // is then recorded). Creates and attaches the UDP and TCP communications.
    TKxServeur(TClassBlackListageClientServeur* ABlackList, TClassLimitationDemandeDePresence* ALimitation);
    ~TKxServeur() override;

    TClassBlackListageClientServeur* BlackList() const { return FBlackList; }

    // From that many users on, an identification's scan of the users not seen lately runs off
    // the loop thread (0: always); the recent users' slots are read on the loop thread
    // whatever the base, since a hand-off's two wake-ups cost more than those thousand keys.
    // Past 65,536 users the rest of the scan (half the base on average, a few hundred
    // microseconds from 100,000 users on) costs the loop thread more than the hand-off, and
    // scans of several connections run side by side.
    static constexpr size_t UtilisateursMinIdentificationDiffereeDefaut = 65536;
    void SetUtilisateursMinIdentificationDifferee(size_t A) { FUtilisateursMinIdentificationDifferee = A; }
    // Connections accepted and not logged in (mid-handshake), this server's count.
    size_t ConnexionsEnPoignee() const { return FConnexionsEnPoignee.size(); }
    // Identifications whose answer waits for their scan now, and those deferred since creation.
    size_t IdentificationsEnCours() const { return FTravauxIdentification ? FTravauxIdentification->EnCours() : 0; }
    uint64_t IdentificationsDifferees() const { return FIdentificationsDifferees; }

    // The states of a connection as the class allow-list (FabriqueOrdres) counts them: its
    // step of the handshake (0 connected, 1 identified, 2 authenticated), 3 once logged in.
    static constexpr int EtatFabriqueLogue = 3;
    static constexpr uint32_t EtatsFabriqueAuthentifies = (1u << 2) | (1u << EtatFabriqueLogue);
    static int EtatFabrique(const TypeClientIP& AClient);

    // --- IServeur ------------------------------------------------------------------------------
    bool ServeurActif() override;
    bool GetActifTcp() override;
    void SetNomApplication(const QString& ANom) override;
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override
    {
        return TKxClientServeur::GetGestionnaireInvocateurs();
    }
    uint32_t GetIdentifiant() override { return IdentServeurDonnees(); }
    void SetIdentifiant(uint32_t AIdentifiant) override { TKxClientServeur::SetIdentServeurDonnees(AIdentifiant); }
    bool GetDeconnecterClientsMorts() override;
    void SetDeconnecterClientsMorts(bool AValeur) override;
    bool GetUdpActive() override { return FUdpActive; }
    void SetUdpActive(bool AValeur) override;
    bool GetTcpActive() override { return FTcpActive; }
    void SetTcpActive(bool AValeur) override;
    QString PortLocalUdp() override;
    void DefinirPortLocalUdp(const QString& APort) override;
    QString PortLocalTcp() override;
    void DefinirPortLocalTcp(const QString& APort) override;
    QString LirePortUdp() override { return GetPortUdpServeur(); }
    void EcrirePortUdp(const QString& APort) override { SetPortUdpServeur(APort); }
    QString LirePortTcp() override { return GetPortTcpServeur(); }
    void EcrirePortTcp(const QString& APort) override { SetPortTcpServeur(APort); }
    QString GetAdresseLocale() override;
    void SetAdresseLocale(const QString& AAdresse) override;
    TXiClientConnecte* GetTableClientConnecte() override;
    TXiClientPresent* GetTableClientPresent() override;
    void EffacerBlackList() override;
    // Through the virtual operations below; True when a protocol it should start is active
    // afterwards (resp. none is left active).
    bool Activer(TContexteActivation* AContexte) override;
    bool Desactiver(TContexteDesactivation* AContexte) override;
    void RestaurerPorts() override;
    void DeconnecterClient(int32_t AIdent, TypeModeDeconnexionApplicatif ASignal) override;
    using TKxClientServeur::SetIdentServeurDonnees;
    void SetIdentServeurDonnees(int32_t AIdent, uint32_t AValeur) override;
    void SetIdentServeurSecondaire(int32_t AIdent, uint32_t AValeur) override;
    bool GetClientConnecte(int32_t ANumero, TypeClientIP& AClient) override;
    bool TrouverClientConnecteDUtilisateur(int32_t AIdentUtilisateur) override;
    void GestionGenreBaseDemandee(int32_t AIdentConnexion, TypeGenreBaseDemandee AGenre,
                                  const QString& ANomBase) override;

    // --- the endpoint's operations, as the server does them ------------------------------------
    // The protocols started are those enabled (UDP enabled, TCP enabled), whatever the context
    // asks; deactivation is the endpoint's.
    void Activer(TContexteActivation* AContexte, bool AForcer) override;
    void Desactiver(TContexteDesactivation* AContexte, bool AForcer) override;
    // Named on the server, these are IServeur's operations (the endpoint's remain reachable
    // through TKxClientServeur): GetActif is TCP or UDP, the port operations write the local
    // ports as they are. LirePort…/EcrirePort… remember the first non-empty value given to
    // each protocol, which RestaurerPorts gives back.
    using TAdaptateurIServeur::GetActif;
    using TAdaptateurIServeur::GetPortTcp;
    using TAdaptateurIServeur::GetPortUdp;
    using TAdaptateurIServeur::SetPortTcp;
    using TAdaptateurIServeur::SetPortUdp;

    // The user base's changes: each is sent to the programs that keep a copy, then raised as
    // the endpoint does.
    void SurChangementServeursDonnees(TypeGenreModifBU AGenre, uint32_t AIdent, TXiServeurDonnees* ATable) override;
    void SurChangementServeursSecondaires(TypeGenreModifBU AGenre, uint32_t AIdent,
                                          TXiServeurSecondaire* ATable) override;
    void SurChangementUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent, TXiUtilisateur* ATable) override;
    void SurChangementGroupesUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                          TXiGroupeUtilisateurs* ATable) override;
    void SurChangementAffectationsUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                               TXiAffectationUtilisateur* ATable) override;
    // Every change is accepted.
    virtual bool AccepterChangementServeurs() { return true; }
    virtual bool AccepterChangementUtilisateurs() { return true; }

    // Whether the connection may have that order run: it must be known and authenticated, a
    // request also needs both flows ciphered, a granted login when the peer is not of a server
    // kind, and the controller out of exclusive mode; the authorisation hook, when set, must
    // agree.
    virtual bool TraitementOrdreReseauAutorise(int32_t AIdentConnexion, const QString& ANomOrdre,
                                               int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur);
    // The hook's verdict alone; True when it is unset.
    bool SurTraitementOrdreReseauAutorise(int32_t AIdentConnexion, const QString& ANomOrdre,
                                          int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur);

    // Stops the server when the exception says it must (a failure of the user base's file),
    // and journals it; never raises. The stop runs from the event loop once the event being
    // handled has returned: the order that raised runs inside the event of its connection's
    // socket, which the stop frees.
    void GestionExceptionArretServeur(const std::exception& AException, const QString& ASource);
    // AExecuter in AClient's user context, put back afterwards; a stop it asks for is handled.
    void ExecuterCommeClient(const TypeClientIP& AClient, const std::function<void()>& AExecuter);

    // The host information a client gets: this server's TCP port, the filler's part, its own
    // data-server identifier.
    void RemplirInfosHostServeur(int32_t AIdentConnexion, TypeEnvoiHostServeur& AInfos);

    // The identifier and host of a socket's client: 0 and "Client inconnu" without a client,
    // 0 and "??????" when the look-up raises.
    void InfosClientDeSocket(uint64_t ASocket, int32_t& AIdent, QString& AHost);
    // IdentConnexionServeur of the connection; 0 when it is not known.
    int32_t GetIdentConnexionServeur(int32_t AIdentConnexion) override;

    // --- the handshake's rows (each consumes its order and answers True) -----------------------
    bool TraiterDemandeIdentification(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                      uint32_t AOrdreId, const void* AParametre, uint32_t ATaille);
    bool TraiterDemandeAuthentification(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                        uint32_t AOrdreId, const void* AParametre, uint32_t ATaille);
    bool TraiterDemandeLogin(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, uint32_t AOrdreId,
                             const void* AParametre, uint32_t ATaille);
    bool TraiterAnnulationLogin(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, uint32_t AOrdreId,
                                const void* AParametre, uint32_t ATaille);

protected:
    // The slots the server introduces.
    virtual void SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                                const TypeTableauInfosConnexions& AInfosConnexions);
    virtual void SurReceptionHostClient(int32_t AIdentConnexion, const TypeEnvoiHostClient& AHost);
    virtual void ApresDebutRequete(int32_t /*AIdentConnexion*/) {}
    virtual void SurDebutRequete(TOrdreReseau* AOrdre);
    virtual void ApresFinRequete(int32_t /*AIdentConnexion*/) {}
    virtual void SurFinRequete(TOrdreReseau* AOrdre);
    virtual void SurChangementClientsPresents();

    // The port operations behind both port interfaces.
    virtual QString GetPortUdpServeur();
    virtual void SetPortUdpServeur(const QString& APort);
    virtual QString GetPortTcpServeur();
    virtual void SetPortTcpServeur(const QString& APort);

    // The endpoint's slots.
    void CablerCommunicationUdp() override;
    void CablerCommunicationTcp() override;
    void AvantExecutionOrdreRecu(TOrdreReseau* AOrdre) override { SurDebutRequete(AOrdre); }
    void ApresExecutionOrdreRecu(TOrdreReseau* AOrdre) override { SurFinRequete(AOrdre); }
    bool OrdreReseauAutorise(int32_t AIdentConnexion, const QString& ANomOrdre) override;
    void EtatConnexion(int32_t AIdentConnexion, int& AEtat, int& AGenre) override;
    void GetInfosSocket(ISocketClient& ASocket, int32_t& AIdentConnexion, QString& ATexte) override;
    void ExecuterOrdreReseauTcp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre) override;
    void ExecuterOrdreReseauUdp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre) override;
    // Runs the order as the user of its connection and puts the context back afterwards; True
    // when the order was taken care of here (run, answered or dropped).
    bool DeserialiserEtGererOrdreReseauTcp(TClass AClasse, const sockaddr_in& AAdresse,
                                           const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                                           int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur,
                                           const QByteArray& AOrdre, bool APreTraiter) override;
    // The same for an order whose answer was held: its connection's user as the record now has
    // it; nothing runs for a connection gone or no longer authenticated.
    void ExecuterOrdreDiffere(int32_t AIdentConnexion, const std::function<void()>& AExecuter) override;
    void SurConnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur) override;
    void SurDeconnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur) override;
    void SurDeconnexionApplicatif(TObject* ACommunication, int32_t AIdentConnexion,
                                  TypeModeDeconnexionApplicatif ACause, TDateTime ADate) override;

    // The class of the order a name stands for, among those the connection may send in its
    // state; nil when none.
    TClass ClasseOrdre(int32_t AIdentConnexion, const QString& ANomOrdre);
    // The record of a connection; False when the server has no such connection.
    bool TrouverClientConnecte(int32_t AIdentConnexion, uint32_t& ANumero, TypeClientIP& AClient) const;
    // Sends the exception order carrying AMessage to a connection over a transport: as the
    // answer when the order's bytes say that the sender waits for one, else as an order.
    void RepondreException(uint8_t ATransport, int32_t AIdentConnexion, int32_t AIdentifiantInterlocuteur,
                           const QByteArray& AOrdre, const QString& AMessage);
    // Tells the parent of a child connection which base the child now asks for.
    virtual void SignalerChargementBaseAuParent(const TypeClientIP& AEnfant, TypeGenreBaseDemandee AGenre);
    // The change order of one record of the user base, addressed to AInterlocuteur; nil when
    // the table has none.
    virtual TObjetPossede<TOrdreReseau> CreerOrdreModification(TypeGenreTableBU ATable, TypeGenreModifBU AGenre,
                                                               uint32_t AIdent, IInterlocuteur* AInterlocuteur);
    // Whether changes are sent: the base is this server's own (the authoritative copy) and TCP
    // is active.
    virtual bool DiffusionActive();

private:
    // One line in the application's journal: the ports the active server listens on.
    void JournaliserEcoute(const TypeEnsembleProtocoles& AProtocoles);
    // The guest hook of a kind of program (nil for a kind that has none).
    const TSurDemandeInvite* CrochetInvite(TypeGenreProcess AGenre) const;
    // The change orders of the user base, sent to interlocutor 8 with that send option.
    void DiffuserChangement(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent);
    void DiffuserChangementUtilisateur(TypeGenreModifBU AGenre, uint32_t AIdent, int32_t AOption,
                                       IInterlocuteur* ADiffusion);
    bool ReponseAttendue(const QByteArray& AOrdre) const;

    bool FUdpActive = true;
    bool FTcpActive = true;
    TClassBlackListageClientServeur* FBlackList;
    // The first non-empty port given to each protocol.
    QString FPremierPortUdp;
    QString FPremierPortTcp;
    // Cleared at destruction: a deferred stop checks it.
    std::shared_ptr<bool> FVivantServeur = std::make_shared<bool>(true);
    // The name of the order being run.
    TTexteReutilise FNomOrdreRecu;

    // --- identification (KxServeurLogin.cpp) ---
    // Failed authentications of one user from one address, so that a new connection does not
    // start the count again; forgotten after a quiet while. Only that user is shut out from
    // that address: others behind the same address are not, and a privileged address never is.
    struct TypeEchecsAdresse
    {
        uint32_t Nombre = 0;
        TDateTime Dernier;
    };
    static constexpr int64_t DelaiOubliEchecsMs = 15 * 60 * 1000;
    static constexpr size_t NombreMaxAdressesSuivies = 65536;
    TypeResultatReponseLogin Identifier(const TypeClientIP& AClient, uint8_t AModeDeLogin, const QByteArray& ABloc,
                                        TypeResultatIdentification& AResultat);
    // The identification keys of the running base's users made on other threads while the
    // server starts answering.
    void PreparerClesIdentification();
    TypeResultatReponseLogin ChercherUtilisateurParChiffrement(TXiUtilisateur& ATable, const QByteArray& ABloc,
                                                               TypeFormeCleIdentification AForme,
                                                               uint32_t AIdentServeurDonnees,
                                                               TypeResultatIdentification& AResultat);
    // The full check of the scan's candidates against the current records: exactly one must
    // decipher the block.
    TypeResultatReponseLogin VerifierCandidats(TXiUtilisateur& ATable, const QByteArray& ABloc,
                                               TypeFormeCleIdentification AForme, uint32_t AIdentServeurDonnees,
                                               const std::vector<uint32_t>& ACandidats,
                                               TypeResultatIdentification& AResultat);
    // The form of key a connection's identification is searched with; none when it is not
    // searched (a login mode, a kind of program that has none).
    static std::optional<TypeFormeCleIdentification> FormeRecherche(const TypeClientIP& AClient, uint8_t AModeDeLogin);
    static TypeResultatReponseLogin MasqueUtilisable(TypeResultatReponseLogin AResultat,
                                                     const TypeResultatIdentification& AIdentification);
    // Over a large base, while other connections are there to be served, the recent users'
    // slots are read here and, when they hold nobody, the scan of the rest leaves the loop
    // thread and the answer is given when it ends, the connection's next frames waiting for
    // it; False when the identification is still to be answered (a small base, a connection
    // alone, a search that is not a scan).
    bool DifererIdentification(TCommunicationTcpServeur& ATcp, uint32_t ANumero, const TypeClientIP& AClient,
                               uint8_t AModeDeLogin, const QByteArray& ABloc);
    // The identification's end once the scan gave its candidates: the full check, then
    // TerminerIdentification.
    void IdentifierParmi(TCommunicationTcpServeur& ATcp, uint32_t ANumero, const TypeClientIP& AClient,
                         uint8_t AModeDeLogin, const QByteArray& ABloc, TypeFormeCleIdentification AForme,
                         const std::vector<uint32_t>& ACandidats);
    // What follows the search: the address's failures, the record, the answer and its event.
    void TerminerIdentification(TCommunicationTcpServeur& ATcp, uint32_t ANumero, TypeClientIP AClient,
                                uint8_t AModeDeLogin, TypeResultatReponseLogin AResultat,
                                TypeResultatIdentification AIdentification);
    uint32_t EchecsDeLAdresse(const sockaddr_in& AAdresse, uint32_t AIdentUtilisateur);
    void CompterEchecAdresse(const sockaddr_in& AAdresse, uint32_t AIdentUtilisateur);
    bool EstAdressePrivilegiee(const sockaddr_in& AAdresse) const;
    std::shared_ptr<TCacheClesIdentification> FCacheCles;
    // Keyed by the address (high half) and the user's identifier.
    std::unordered_map<uint64_t, TypeEchecsAdresse> FEchecsParAdresse;
    size_t FUtilisateursMinIdentificationDifferee = UtilisateursMinIdentificationDiffereeDefaut;
    uint64_t FIdentificationsDifferees = 0;
    // From the accept to a granted login (again after a cancelled one), until the connection goes.
    std::unordered_set<int32_t> FConnexionsEnPoignee;
    // The deferred scans' workers, made at the first one; after the cache, so that they are
    // joined before it goes.
    std::unique_ptr<TTravauxHorsBoucle> FTravauxIdentification;
};

// The controller's server: at creation it sets the endpoint's mode to 1. A client is sent its
// connection identifiers as soon as its communication is ready; an applicative disconnection
// disconnects a main connection and only records a child as gone.
class TKxServeurLicences : public TKxServeur
{
    ORV_CLASSE(TKxServeurLicences, TKxServeur)
public:
    TKxServeurLicences(TClassBlackListageClientServeur* ABlackList, TClassLimitationDemandeDePresence* ALimitation);

protected:
    void SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                        const TypeTableauInfosConnexions& AInfosConnexions) override;
    void SurDeconnexionApplicatif(TObject* ACommunication, int32_t AIdentConnexion,
                                  TypeModeDeconnexionApplicatif ACause, TDateTime ADate) override;
    void SurCommunicationPrete(int32_t AIdentLocal, int32_t AIdentDirect, int32_t AIdentServeurDonnees,
                               int32_t AIdentServeurLicences) override;
};

} // namespace orv
