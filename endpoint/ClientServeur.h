#pragma once
// The endpoint of a program: the one object through which it talks on the network. It owns a
// UDP and a TCP communication, activates them on their ports with the consent of its
// listeners, turns orders into frames and back, sends them with or without waiting for the
// answer, executes the orders it receives and answers them, and reports every event of its
// communications to one handler set by its owner and to the handlers of the event's type.
//
// A synchronous send waits by running the event loop, so a second synchronous send can start
// from a handler during the wait: it is refused with the conflict error, never queued. The
// wait ends on the answer, on a disconnection, when TCP is deactivated, when the application
// ends, or after DelaiAttenteReponseMs at the latest: it never holds the loop for ever.
//
// An order received and read runs here; an exception it raises goes back to its sender as an
// exception order (when the sender waits) and is journaled: it never reaches the event loop,
// save an exception that says the server must stop, raised again once answered.

#include "endpoint/EvenementsClientServeur.h"
#include "foundation/I_RequeteFenetreDesactivable.h"
#include "foundation/ObjetInterfacable.h"
#include "network/FabriqueOrdresReseau.h"
#include "network/I_Interlocuteur.h"
#include "network/OrdreReseau.h"
#include "network/ToursSuites.h"
#include "network/VclCommTcp.h"
#include "network/VclCommUdp.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/InvocateurMultiple.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace orv {

class TBinaryFormatter;
class TOrdreInvocationService;
class TXiAffectationUtilisateur;
class TXiGroupeUtilisateurs;
class TXiServeurDonnees;
class TXiServeurSecondaire;
class TXiUtilisateur;

ORV_RESOURCESTRING(ClientServeur_RS_ConflitOrdres_SS,
                   u"Données techniques à transmettre au SAV :\r\nConflit d'ordres réseau :\r\n1 : %s\r\n2 : %s")
ORV_RESOURCESTRING(ClientServeur_RS_PerteConnexion, u"Erreur réseau : probablement dûe à une perte de connexion")
ORV_RESOURCESTRING(ClientServeur_RS_ReponseInattendue_SS, u"Réponse inattendue du serveur \"%0:s\" au lieu de \"%1:s\"")
ORV_RESOURCESTRING(ClientServeur_RS_ErreurGenerale, u"Erreur générale")
ORV_RESOURCESTRING(ClientServeur_RS_ErreurEnvoi, u"Erreur d'envoi")
ORV_RESOURCESTRING(ClientServeur_RS_ErreurLecture, u"Erreur de lecture")
ORV_RESOURCESTRING(ClientServeur_RS_ErreurFermeture, u"Erreur fermeture de connexion")
ORV_RESOURCESTRING(ClientServeur_RS_ErreurAcceptation, u"Problème acceptation connexion cliente")
ORV_RESOURCESTRING(ClientServeur_RS_ConnexionImpossible, u"Connexion impossible")
ORV_RESOURCESTRING(ClientServeur_RS_ErreurInconnue, u"Erreur inconnue")
ORV_RESOURCESTRING(ClientServeur_RS_VerifierParametres,
                   u"Vérifier les paramètres de communication et l'état des applications.")
ORV_RESOURCESTRING(ClientServeur_RS_ExceptionOrdreRecu_SSS, u"Ordre %s : exception %s : %s")

// The indicator a long wait shows.
struct IIndicateurAttente : IInterface
{
    static constexpr TGUID IID = "{3B1F6E2A-9C4D-4E8B-A5F7-2D6C8E0B1A93}"_guid;
    virtual void Afficher() = 0;
    virtual void Cacher() = 0;

protected:
    ~IIndicateurAttente() = default;
};

enum class TypeModeEnvoiOrdre : uint8_t { MEO_Synchrone, MEO_Asynchrone };

class TInfosOrdreEnAttente : public TObject
{
    ORV_CLASSE(TInfosOrdreEnAttente, TObject)
public:
    TInfosOrdreEnAttente(TypeModeEnvoiOrdre aMode, TOrdreReseau* aOrdre) : FMode(aMode), FOrdre(aOrdre) {}
    TypeModeEnvoiOrdre Mode() const { return FMode; }
    // Not owned.
    TOrdreReseau* Ordre() const { return FOrdre; }

private:
    TypeModeEnvoiOrdre FMode;
    TOrdreReseau* FOrdre;
};

class TKxClientServeur : public TObjetInterfacable, public ICommuniquantReseau
{
    ORV_CLASSE(TKxClientServeur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ICommuniquantReseau)
public:
    using TSurActivationCommunication = std::function<void(TObject* ACommunication)>;
    using TSurConnexionDeconnexion =
        std::function<void(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur)>;
    using TSurCommunicationPrete = std::function<void(int32_t AIdentDirect)>;
    using TSurChangementBaseUtilisateurs = std::function<void(TypeGenreModifBU AGenre, uint32_t AIdent)>;
    using TSurDeconnexionApplicatif = std::function<void(TObject* ACommunication, int32_t AIdentConnexion,
                                                         TypeModeDeconnexionApplicatif ACause, TDateTime ADate)>;
    using TSurErreurSocket =
        std::function<void(TKxClientServeur* AClientServeur, ISocketClient& ASocket, TErrorEvent AErreur, int& ACode)>;

    // The longest wait for an answer, unless changed.
    static constexpr int DelaiAttenteReponseParDefautMs = 120000;
    // The wait before the indicator shows.
    static constexpr int DelaiIndicateurMs = 1500;
    // How long the socket-error message stays.
    static constexpr int DelaiMessageErreurSocketMs = 5000;

    // Freed by its owner, never at zero references. Registers its handlers in the user base's
    // change lists.
    TKxClientServeur();
    ~TKxClientServeur() override;

    // ICommuniquantReseau
    void EnvoyerOrdreSynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                               int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override;
    void EnvoyerOrdreAsynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                                int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override;
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return FGestionnaireInvocateurs.get(); }
    bool GetActifUdp() override;
    bool GetActif() override;

    // The communications, taken over (the previous one freed) and bound to this endpoint.
    void SetCommunicationUdp(TCommunicationUdpServeur* ACommunication);
    void SetCommunicationTcp(TCommunicationTcpServeur* ACommunication);
    TCommunicationUdpServeur* CommunicationUdp() const { return FCommunicationUdp.get(); }
    TCommunicationTcpServeur* CommunicationTcp() const { return FCommunicationTcp.get(); }

    // The classes of order this endpoint makes from received frames; empty at first.
    TFabriqueOrdresReseau& FabriqueOrdres() { return FFabriqueOrdres; }
    // The large service calls dispatched as the worker that decoded their frame read them.
    size_t OrdresLusHorsBoucle() const { return FOrdresLusHorsBoucle; }
    // The large service calls whose values a worker read before the call took them.
    size_t ValeursLuesHorsBoucle() const { return FValeursLuesHorsBoucle; }

    bool OrdreSynchroneEnAttente() const;
    bool OrdreSynchroneEnCours() const { return FOrdreSynchroneEnCours; }
    void RepondreOrdreReseau(uint8_t ATransport, TOrdreReseau* AOrdre, int32_t AIdentConnexion);
    // A service call received over TCP whose body hands a rest (TPorteeSuiteAppel) is answered
    // only once the rest has run, in turns of the loop between which the other connections'
    // frames are handled and the caller's own wait (ContinuerEnTours).
    void ExecuterOrdreRecu(TOrdreReseau* AOrdre, uint8_t ATransport, bool& AExecute);
    // The bound of each of those turns, and of the first piece, as the loop pays it: their writes
    // get what their commit and what it tells the others leave of it (TToursSuites::Borne; a
    // test sets 0: one step a turn). Two milliseconds: a commit and its notices cost about four
    // times the writes they follow, so a smaller bound multiplies the commits a call makes, and
    // with them its length and its CPU, for no shorter wait of anyone's.
    std::chrono::nanoseconds DureeToursSuites = std::chrono::milliseconds(2);
    // The turns of the calls under way (tests: what they counted); nil before the first.
    const TToursSuites* ToursSuites() const { return FToursSuites.get(); }

    virtual void Activer(TContexteActivation* AContexte, bool AForcer);
    virtual void Desactiver(TContexteDesactivation* AContexte, bool AForcer);
    virtual void ReinitialiserPorts();
    // TCP or UDP active.
    virtual bool Actif();

    void SetGenreApplication(uint8_t AGenre);
    void SetGenreProduit(uint8_t AGenre);
    void SetNomApplication(const QString& ANom);
    uint8_t GenreApplication() const { return FGenreApplication; }
    uint8_t GenreProduit() const { return FGenreProduit; }
    const QString& NomApplication() const { return FNomApplication; }
    uint8_t GenreServeur() const { return FGenreServeur; }
    void SetGenreServeur(uint8_t AGenre) { FGenreServeur = AGenre; }
    // A linked endpoint, not owned.
    TKxClientServeur* ServeurLie() const { return FServeurLie; }
    void SetServeurLie(TKxClientServeur* AServeur) { FServeurLie = AServeur; }
    uint32_t IdentServeurDonnees() const { return FIdentServeurDonnees; }
    void SetIdentServeurDonnees(uint32_t AIdent) { FIdentServeurDonnees = AIdent; }

    // Ports: the local ports read and written, the remote ports written; no communication, "".
    virtual QString GetPortUdp();
    virtual void SetPortUdp(const QString& APort);
    virtual QString GetPortTcp();
    virtual void SetPortTcp(const QString& APort);
    void SetPortUdpDistant(const QString& APort);
    void SetPortTcpDistant(const QString& APort);
    void SetKeepAlive(bool AKeepAlive);

    int DelaiAttenteReponseMs() const { return FDelaiAttenteReponseMs; }
    void SetDelaiAttenteReponseMs(int ADelai) { FDelaiAttenteReponseMs = ADelai < 0 ? 0 : ADelai; }

    // The handlers set by the owner; each event calls its handler, then the multicast ones.
    TSurActivationCommunication FSurActivationUdp;
    TSurActivationCommunication FSurDesactivationUdp;
    TSurActivationCommunication FSurActivationTcp;
    TSurActivationCommunication FSurDesactivationTcp;
    TSurConnexionDeconnexion FSurConnexion;
    TSurConnexionDeconnexion FSurDeconnexion;
    TSurCommunicationPrete FSurCommunicationPrete;
    TSurChangementBaseUtilisateurs FSurChangementUtilisateurs;
    TSurChangementBaseUtilisateurs FSurChangementGroupesUtilisateurs;
    TSurChangementBaseUtilisateurs FSurChangementAffectationsUtilisateurs;
    TSurDeconnexionApplicatif FSurDeconnexionApplicatif;
    // Set, it alone handles socket errors (the multicast event is still raised).
    TSurErreurSocket FSurErreurSocket;

    // The user base's changes, called by its notification lists.
    virtual void SurChangementServeursDonnees(TypeGenreModifBU AGenre, uint32_t AIdent, TXiServeurDonnees* ATable);
    virtual void SurChangementServeursSecondaires(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                  TXiServeurSecondaire* ATable);
    virtual void SurChangementUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent, TXiUtilisateur* ATable);
    virtual void SurChangementGroupesUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                  TXiGroupeUtilisateurs* ATable);
    virtual void SurChangementAffectationsUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                       TXiAffectationUtilisateur* ATable);

protected:
    // Runs AExecuter, the handling of an order of AIdentConnexion whose answer was held while
    // its values were read off the loop, as a received order of that connection is run now.
    virtual void ExecuterOrdreDiffere(int32_t AIdentConnexion, const std::function<void()>& AExecuter)
    {
        (void)AIdentConnexion;
        AExecuter();
    }
    virtual bool GererOrdresEnAttente() { return false; }
    virtual bool AttenteAvecIndicateur() { return false; }
    virtual Ref<IIndicateurAttente> GetIndicateurAttente() { return {}; }
    virtual bool PreTraiterOrdreRecu(TClass /*AClasse*/, const sockaddr_in& /*AAdresse*/,
                                     const TypeInfosEchange& /*AInfosEchange*/, const QString& /*ANomOrdre*/,
                                     int32_t /*AAutorisationsSpeciales*/, int32_t /*AIdentifiantInterlocuteur*/,
                                     const QByteArray& /*AOrdre*/)
    {
        return false;
    }
    virtual void AvantExecutionOrdreRecu(TOrdreReseau* /*AOrdre*/) {}
    virtual void ApresExecutionOrdreRecu(TOrdreReseau* /*AOrdre*/) {}
    virtual void AvantEnvoiSynchrone() {}
    virtual void ApresEnvoiSynchrone() {}
    virtual bool OrdreReseauAutorise(int32_t /*AIdentConnexion*/, const QString& /*ANomOrdre*/) { return true; }
    // The connection's state and the peer's kind, as the class allow-list counts them.
    virtual void EtatConnexion(int32_t /*AIdentConnexion*/, int& AEtat, int& AGenre)
    {
        AEtat = 0;
        AGenre = 0;
    }
    virtual void GetInfosSocket(ISocketClient& ASocket, int32_t& AIdentConnexion, QString& ATexte);
    virtual int32_t GetIdentConnexionServeur(int32_t /*AIdentConnexion*/) { return 0; }

    // Frames that carry orders and answers. Received orders run here; answers are read by an
    // endpoint that waits for them (RecevoirReponse), and dropped here.
    virtual void ExecuterOrdreReseauTcp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                        const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                        int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre);
    virtual void ReceptionReponseOrdreTcp(const TypeInfosEchange& /*AInfosEchange*/,
                                          const TypeChaineCourte128& /*ANomOrdre*/, const void* /*AReponse*/,
                                          uint32_t /*ATaille*/)
    {}
    virtual void ExecuterOrdreReseauUdp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                        const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                        int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre);
    virtual void ReceptionReponseOrdreUdp(const TypeInfosEchange& /*AInfosEchange*/,
                                          const TypeChaineCourte128& /*ANomOrdre*/, const void* /*AReponse*/,
                                          uint32_t /*ATaille*/)
    {}

    // True to go on reading frames.
    virtual bool DeserialiserEtGererOrdreReseauTcp(TClass AClasse, const sockaddr_in& AAdresse,
                                                   const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                                                   int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur,
                                                   const QByteArray& AOrdre, bool APreTraiter);
    virtual bool DeserialiserEtGererOrdreReseauUdp(TClass AClasse, const sockaddr_in& AAdresse,
                                                   const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                                                   int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur,
                                                   const QByteArray& AOrdre);

    // The answer of the pending synchronous send: its bytes are kept and the wait ends. Bytes
    // that come when no send waits are dropped.
    void RecevoirReponse(const void* AReponse, uint32_t ATaille);
    // Ends a pending wait without an answer.
    void TerminerAttente() { FFinAttente = true; }

    virtual void CablerCommunicationUdp();
    virtual void CablerCommunicationTcp();
    virtual void SurActivationUdp(TObject* ACommunication);
    virtual void SurDesactivationUdp(TObject* ACommunication);
    virtual void SurActivationTcp(TObject* ACommunication);
    virtual void SurDesactivationTcp(TObject* ACommunication);
    virtual void SurConnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur);
    virtual void SurDeconnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur);
    virtual void SurDeconnexionApplicatif(TObject* ACommunication, int32_t AIdentConnexion,
                                          TypeModeDeconnexionApplicatif ACause, TDateTime ADate);
    virtual void SurCommunicationPrete(int32_t AIdentLocal, int32_t AIdentDirect, int32_t AIdentServeurDonnees,
                                       int32_t AIdentServeurLicences);
    virtual void SurSuppressionInfosDistant(int32_t AIdentConnexion, int32_t AIdentConnexionServeur);
    virtual void SurErreurSocket(TObject* ACommunication, ISocketClient& ASocket, TErrorEvent AErreur, int& ACode);

    // The multicast invocation of an event type; nil when nobody listens.
    template <class TEvenement>
    TEvenement Invocation()
    {
        Ref<IInvocateurMultiple> invocateur = FGestionnaireInvocateurs->GetInvocateur(TypeInfo<TEvenement>());
        if (!invocateur)
            return {};
        return invocateur->template GetInvocation<TEvenement>();
    }

private:
    void AttendreReponse();
    // The serialisation context of the orders of AInterlocuteur (nil: none).
    static Ref<IContexteSerialisation> ContexteSerialisation(IInterlocuteur* AInterlocuteur);
    bool DeserialiserEtGererOrdreReseau(uint8_t ATransport, TClass AClasse, const TypeInfosEchange& AInfosEchange,
                                        const QString& ANomOrdre, int32_t AIdentifiantInterlocuteur,
                                        const QByteArray& AOrdre);
    void JournaliserExceptionOrdre(const QString& ANomOrdre, const std::exception& AException);
    // What an order's handling raised: logged, answered when its sender waits for an answer
    // (AReponseSurEchec), and raised again when the server must stop.
    void RepondreEchecOrdre(uint8_t ATransport, int32_t AIdentConnexion, const QString& ANomOrdre,
                            IInterlocuteur* AInterlocuteur, bool AReponseSurEchec, const std::exception& AException);
    // A large call's blocks and its preparation, once it is answered, freed off the loop.
    void RendreGrandAppel(TOrdreReseau* AOrdre, std::shared_ptr<TPreparationOrdre> APreparation,
                          int32_t AIdentConnexion);
    // A large call whose values may be read off the loop: read there while its answer waits,
    // then run back on the loop as it would have run at once. False when it is run at once.
    bool DifererGrandAppel(const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                           const Ref<IInterlocuteur>& AInterlocuteur, TObjetPossede<TOrdreReseau>& AOrdre,
                           std::shared_ptr<TPreparationOrdre>& APreparation, bool AReponseSurEchec);
    // A large call read by a worker, its values not copied yet (AOctets: the order's bytes they
    // are copied from): refused before it reads a value (its list, service or method, its
    // method's check, its annex data's length), it goes on without them (false: run at
    // once, refused before it reads a value); granted, they are copied off the loop on its
    // caller's share of the workers while its answer waits, and it then goes on as it would have
    // gone on at once (true).
    bool CopierGrandAppel(const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                          const Ref<IInterlocuteur>& AInterlocuteur, TObjetPossede<TOrdreReseau>& AOrdre,
                          std::shared_ptr<TPreparationOrdre>& APreparation, bool AReponseSurEchec,
                          const QByteArray& AOctets);
    // The rest of call AAppel, just run on TCP, and its answer: run in turns, each as a frame of
    // its caller's connection, the answer held meanwhile (DifererReponse). False when its
    // service went during the first piece: nothing more is written, and the call is answered at
    // once. A connection that went during a piece ends the rest there, unanswered.
    // APiece: when the first piece began and its writes' bound, counted as a turn.
    struct TPieceEnTours
    {
        TToursSuites::THorloge::time_point Debut;
        std::chrono::nanoseconds Ecritures{0};
    };
    bool ContinuerEnTours(TOrdreInvocationService& AAppel, const TPieceEnTours& APiece);
    struct TSuiteEnTours;
    // The rest's next turn, due in its user's share of the turns (TToursSuites); after the first
    // piece when APiece is given.
    void TourSuite(const TCommunicationTcpServeur::TypeReponseDifferee& AAttente,
                   const std::shared_ptr<TSuiteEnTours>& ASuite, const TPieceEnTours* APiece = nullptr);
    // The turns, made and tied to the TCP server's held frames the first time.
    TToursSuites& PreparerToursSuites();
    // The answer to AOrdre as RepondreOrdreReseau writes it, into AFlux; its order's name.
    QString EcrireReponse(TMemoryStream& AFlux, TOrdreReseau* AOrdre);
    void EnvoyerReponse(uint8_t ATransport, int32_t AIdentConnexion, const QString& ANom, const uint8_t* AOctets,
                        uint32_t ATaille);
    void ViderOrdresEnAttente();
    void EnregistrerNotifications(bool AEnregistrer);
    void EvenementChangement(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent);

    TObjetPossede<TCommunicationUdpServeur> FCommunicationUdp;
    TObjetPossede<TCommunicationTcpServeur> FCommunicationTcp;
    std::unique_ptr<QTimer> FTimerAttente;
    std::unique_ptr<TGestionnaireInvocateursMultiples> FGestionnaireInvocateurs;
    bool FOrdreSynchroneEnCours = false;
    bool FFinAttente = false;
    // The answer of the pending synchronous order; empty when none has come.
    QByteArray FReponseRecue;
    bool FReponseArrivee = false;
    std::vector<std::unique_ptr<TInfosOrdreEnAttente>> FOrdresEnAttente;
    TFabriqueOrdresReseau FFabriqueOrdres;
    size_t FOrdresLusHorsBoucle = 0;
    size_t FValeursLuesHorsBoucle = 0;
    int FDelaiAttenteReponseMs = DelaiAttenteReponseParDefautMs;

    uint8_t FGenreServeur = 0;
    TKxClientServeur* FServeurLie = nullptr;
    uint32_t FIdentServeurDonnees = 0;
    QString FPortUdpInitial;
    QString FPortTcpInitial;
    uint8_t FGenreApplication = 3;
    uint8_t FGenreProduit = 0;
    QString FNomApplication;
    // Cleared at destruction: a closure of a communication's handler may outlive this object.
    std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
    // The turns of the calls whose rest runs on the loop, shared by user (made at the first).
    std::unique_ptr<TToursSuites> FToursSuites;
};

} // namespace orv
