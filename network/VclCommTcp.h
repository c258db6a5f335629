#pragma once
// The TCP communication and its server: the listening socket, the socket events (read, write,
// error, disconnection), frames sent to the receivers an exchange names with pending output per
// connection, the handlers of the order-carrying codes, and the coordination of long
// processing between clients.
//
// What a frame may do is decided by the socket it came on: a header's connection number is
// taken only when it names that connection or a connection it carries (0 stands for the
// connection itself); any other frame is dropped and reported. Pending output is capped (1 MiB
// before the connection ciphers, a setting after), and a receiver over its cap is disconnected
// rather than allowed to grow. A disconnection notice never blocks the loop: the connection is
// closed when its output has left, or after a short delay at the latest.

#include "network/Tables_CommIP.h"
#include "network/VclCommIp.h"
#include "platform/net/SocketsTcp.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(VclCommTcp_RS_ServeurActiverDebut_XSS,
                   u"TCommunicationTcpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ServeurActiverFin_X, u"TCommunicationTcpServeur(%x).ActiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ActiverDebut_XSS,
                   u"TCommunicationTcp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ActiverFin_X, u"TCommunicationTcp(%x).ActiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ServeurDesactiverDebut_X, u"TCommunicationTcpServeur(%x).DesactiverCommunication () --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ServeurDesactiverFin_X, u"TCommunicationTcpServeur(%x).DesactiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_DesactiverDebut_XD, u"TCommunicationTcp(%x).DesactiverCommunication (mode = %d) --->")
ORV_RESOURCESTRING(VclCommTcp_RS_DesactiverFin_X, u"TCommunicationTcp(%x).DesactiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ConnexionAcceptee_DDDDD, u"Connexion tcp acceptée (cnx #%d, adresse:%d.%d.%d.%d)")
ORV_RESOURCESTRING(VclCommTcp_RS_ReponseForcee, u" Réponse forcée sur requete non autorisée")
ORV_RESOURCESTRING(VclCommTcp_RS_ExceptionCommunication_SS, u"Exception %s : %s")
ORV_RESOURCESTRING(VclCommTcp_RS_EmetteurUsurpe_DD, u"Trame au nom de la connexion %d reçue sur la connexion %d")
ORV_RESOURCESTRING(VclCommTcp_RS_TraitementLongNonLogue_D,
                   u"Traitement long demandé par la connexion %d, qui n'est pas connectée à une base")

// Long-processing state: Active (1 byte), InfosDemandeur (u16 length, 200 UTF-16 units).
struct TypeEtatTraitementLong
{
    static constexpr int Taille = 403;

    bool Active = false;
    TypeChaineCourte200 InfosDemandeur;

    void Ecrire(uint8_t* AOctets) const;
    // False when the name's length field is out of range.
    static bool Lire(const uint8_t* AOctets, TypeEtatTraitementLong& AEtat);
};

class TCommunicationTcp : public TCommunicationIp
{
    ORV_CLASSE(TCommunicationTcp, TCommunicationIp)
public:
    using TSurConnexionDeconnexion =
        std::function<void(TObject* aSender, int32_t aIdentConnexion, int32_t aIdentConnexionServeur)>;
    using TSurCommunicationPreteTcp = std::function<void(int32_t aIdentLocal, int32_t aIdentDirect,
                                                         int32_t aIdentServeurDonnees, int32_t aIdentServeurLicences)>;
    using TSurDeconnexionApplicatif = std::function<void(TObject* aSender, int32_t aIdentConnexion,
                                                         TypeModeDeconnexionApplicatif aCause, TDateTime aParam)>;
    using TSurChangementTraitementLong = std::function<void(TObject* aSender, bool aEnCours,
                                                            TypeGenreProcess aGenreProc, int32_t aIdentConnexion)>;
    using TSocketErrorEvent = std::function<void(TObject* aSender, ISocketClient& aSocket, TErrorEvent aErreur,
                                                 int& aCode)>;

    explicit TCommunicationTcp(TClassBlackListageClientServeur* aBlackList);
    ~TCommunicationTcp() override;

    bool KeepAlive() const { return FKeepAlive; }
    void SetKeepAlive(bool A) { FKeepAlive = A; }
    bool TraitementLongEnCours() const { return FTraitementLongEnCours; }
    int CodeErreur() const { return FCodeErreur; }
    TErrorEvent ErreurEvenement() const { return FErreurEvenement; }
    const QString& IpServeur() const { return FIpServeur; }
    void SetIpServeur(const QString& A) { FIpServeur = A; }

    TSurConnexionDeconnexion SurConnexion;
    TSurConnexionDeconnexion SurDeconnexion;
    TSurCommunicationPreteTcp SurCommunicationPrete;
    TSurDeconnexionApplicatif OnDeconnexionApplicatif;
    TSurChangementTraitementLong OnChangementTraitementLongEnCours;
    TSocketErrorEvent SurErreurSocket;

    bool SetTraitementLongEnCours(bool aValeur, TypeGenreProcess aGenre, int32_t aIdentConnexion);
    void RepondreDemandeTraitementLong(const TypeInfosEchange& aInfosEchange, bool aRetour);
    void EnvoyerOrdreNul(int32_t aIdentConnexion);

    // The socket layer the next activation opens; the real sockets when none is given.
    std::function<std::unique_ptr<IServeurSocket>()> FabriqueSocket;

protected:
    virtual bool AutoriserTraitementLongClient(bool aValeur, int32_t aIdentConnexion) = 0;
    virtual bool ChangerTraitementLongServeur(bool aValeur) = 0;
    virtual void SignalerChangementTraitementLong(bool aValeur, TypeGenreProcess aGenre, int32_t aIdentConnexion);
    virtual void DiffuserTraitementLong(const TypeInfosEchange& /*aInfosEchange*/, bool /*aValeur*/,
                                        TypeGenreProcess /*aGenre*/)
    {
    }
    virtual TypeInfosEchange DuClientOuATousLesClientsLogues(int32_t aIdentClient) const = 0;
    virtual TypeInfosEchange DuClientOuAuClient(int32_t aIdentClient) const = 0;
    virtual void CreerSocket();
    virtual void LibererSocket();

    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif aMode) override;
    bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfosEchange, const void* aParametre,
                            uint32_t aTaille) override;

    std::unique_ptr<IServeurSocket> FSocket;
    bool FSocketValide = false;
    QString FIpServeur;
    bool FTraitementLongEnCours = false;
    int FCodeErreur = 0;
    TErrorEvent FErreurEvenement = TErrorEvent::eeGeneral;
    // The keep-alive tick does nothing: only the flag is kept.
    bool FKeepAlive = false;
};

class TCommunicationTcpServeur : public TCommunicationTcp
{
    ORV_CLASSE(TCommunicationTcpServeur, TCommunicationTcp)
public:
    using TSurTraitementOrdreReseauAutorise = std::function<bool(int32_t aIdentConnexion, const QString& ANomOrdre,
                                                                 int32_t AAutorisationsSpeciales,
                                                                 int32_t AIdentifiantInterlocuteur)>;
    // The order bytes of the answer that carries an exception back (the order layer writes it
    // in answer mode) and the class name it goes under; False when none can be made.
    using TFabriqueReponseException =
        std::function<bool(const QString& AMessage, TypeChaineCourte128& ANomOrdre, QByteArray& AReponse)>;
    // Whether an order's bytes say that the sender awaits an answer; False when it does not,
    // True when it does or the bytes cannot be read.
    using TLectureReponseAttendue = std::function<bool(const uint8_t* AOrdre, uint32_t ATaille)>;

    explicit TCommunicationTcpServeur(TClassBlackListageClientServeur* aBlackList);
    ~TCommunicationTcpServeur() override;

    // Nil while inactive.
    TXiClientConnecte* TableClientConnecte() const { return FTableClientConnecte.get(); }
    bool DeconnecterClientsMorts() const { return FDeconnecterClientsMorts; }
    void SetDeconnecterClientsMorts(bool A) { FDeconnecterClientsMorts = A; }
    // The port listened on (the system's choice when the port text was "0").
    uint16_t GetPortNum() const;
    // Pending output a ciphered connection may have before it is disconnected.
    uint32_t TailleMaxSortie() const { return FTailleMaxSortie; }
    void SetTailleMaxSortie(uint32_t A) { FTailleMaxSortie = A; }

    TSurTraitementOrdreReseauAutorise SurTraitementOrdreReseauAutorise;
    TFabriqueReponseException FabriqueReponseException;
    TLectureReponseAttendue LectureReponseAttendue;

    TypeInfosEchange ATousLesClientsConnectes() const { return {0, TypeGenreEchange::GE_TousConnectes}; }
    TypeInfosEchange AToutLeMondeConnecte() const override { return {0, TypeGenreEchange::GE_TousConnectes}; }
    TypeInfosEchange ATousLesClientsLogues() const { return {0, TypeGenreEchange::GE_TousLogues}; }
    TypeInfosEchange ATousLesClientsConnectesSauf(int32_t aIdent) const
    {
        return {aIdent, TypeGenreEchange::GE_TousConnectesSauf};
    }
    TypeInfosEchange ATousLesClientsLoguesSauf(int32_t aIdent) const { return {aIdent, TypeGenreEchange::GE_TousLoguesSauf}; }
    TypeInfosEchange AuClient(int32_t aIdent) const { return {aIdent, TypeGenreEchange::GE_Unique}; }
    TypeInfosEchange AuClientOuATousLesClientsLogues(int32_t aIdent) const
    {
        return aIdent != 0 ? AuClient(aIdent) : ATousLesClientsLogues();
    }
    TypeInfosEchange DuClientOuATousLesClientsLogues(int32_t /*aIdent*/) const override { return ATousLesClientsLogues(); }
    TypeInfosEchange DuClientOuATousLesClientsConnectes(int32_t /*aIdent*/) const { return ATousLesClientsConnectes(); }
    TypeInfosEchange DuClientOuATousLesClientsLoguesAvecBasePublieeDemandee(int32_t /*aIdent*/) const
    {
        return {0, TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee};
    }
    TypeInfosEchange DuClientOuAuClient(int32_t aIdent) const override { return AuClient(aIdent); }

    void SignalerDebutRequete(int32_t aIdentEmetteur);
    void SignalerFinRequete(int32_t aIdentEmetteur);

    // Closes the connection and removes it with its children. With a cause, the notice goes
    // first and the socket closes once it has left (at the latest after DelaiFermetureMs).
    void DeconnecterClient(int32_t aIdent, TypeModeDeconnexionApplicatif aSignal, TDateTime aParam);
    // The sweep of the inactivity delay and of the connections closing; the loop runs it once a
    // second, tests call it after moving the network clock.
    void VerifierConnexions();

    static constexpr int DelaiInactiviteMs = 120000;
    static constexpr int DelaiFermetureMs = 100;

protected:
    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif aMode) override;
    QString GetPortServeur() const override { return FPortLocal; }
    void EnvoyerTrame(const TypeInfosEchange& aInfosEchange, const QByteArray& AEnveloppe) override;
    bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfosEchange, const void* aParametre,
                            uint32_t aTaille) override;

    bool AutoriserTraitementLongClient(bool aValeur, int32_t aIdentConnexion) override;
    bool ChangerTraitementLongServeur(bool aValeur) override;
    void SignalerChangementTraitementLong(bool aValeur, TypeGenreProcess aGenre, int32_t aIdentConnexion) override;
    void DiffuserTraitementLong(const TypeInfosEchange& aInfosEchange, bool aValeur, TypeGenreProcess aGenre) override;
    void CreerSocket() override;
    void LibererSocket() override;

    virtual bool AutoriserOrdreReseau(int32_t aIdentConnexion, const TypeChaineCourte128& aNomOrdre,
                                      int32_t aAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur);
    virtual bool AutoriserLecture(const sockaddr_in& aAdresse, const QString& aIdentMachine, int32_t aIdent);
    virtual void GererErreurLecture(ISocketClient& aSocket, const std::exception& E);
    TypeGenreProcess GetGenreProcess(int32_t aIdentConnexion);
    // Sends bytes to a root connection: directly when nothing is pending, else after it.
    void EnvoyerDonneesSocket(int32_t aIdentRacine, const QByteArray& ATrame);

private:
    void ConnexionSocket(ISocketClient& aSocket);
    void DeconnexionSocket(ISocketClient& aSocket);
    void LectureSocket(ISocketClient& aSocket);
    void EcritureSocket(ISocketClient& aSocket);
    void ErreurSocket(ISocketClient& aSocket, TErrorEvent aErreur, int& aCode);
    void EcrireEnAttente(TypeClientIP& AClient, ISocketClient& ASocket);
    // Whether the header's number may speak on the connection; 0 becomes the connection's own.
    bool EmetteurAutorise(const TypeClientIP& ARacine, TypeInfosEchange& AInfos);
    void RetirerClient(int32_t aIdent);
    void ViderTable();
    void ReevaluerTraitementLong();
    bool TraiterEnvoiOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfosEchange,
                                 const void* aParametre, uint32_t aTaille);
    bool TraiterReponseOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfosEchange,
                                   const void* aParametre, uint32_t aTaille);
    bool TraiterEnvoiTraitementLong(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfosEchange,
                                    const void* aParametre, uint32_t aTaille);
    void SignalerRequete(uint32_t aOrdre, int32_t aIdentEmetteur);

    TObjetPossede<TXiClientConnecte> FTableClientConnecte;
    int32_t FIdentConnexion = 1;
    bool FDeconnecterClientsMorts = false;
    uint32_t FTailleMaxSortie;
    // The machine identifier of the frame being read, for the reports of its handlers.
    QString FIdentMachineCourant;
    // The sweep's timer (when an event loop runs) and the token its delayed closes check.
    std::unique_ptr<QTimer> FTimerVerification;
    std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
};

} // namespace orv
