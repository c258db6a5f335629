#pragma once
// The UDP communication and its server: the protocol's frames carried one per datagram on the
// same port number as the TCP server. Its use is discovery: a program broadcasts a presence
// request and every compatible server answers; the server asks each new peer to describe itself
// and keeps the peers it heard from as present clients for 20 s after their last datagram.
//
// A datagram's source can be forged, and nothing on UDP is authenticated, so less is taken
// from it than from TCP: orders received over UDP are dropped (an answer would reflect to
// whoever the source names), malformed frames are told to the owner only and never cost the
// source address points on the shared black list, a presence signal counts only shortly after
// this server's own request at activation, a frame never waits for a later datagram, and the
// present clients are capped. Only a well-formed presence request (or a presence signal that
// answers this server's own) makes a record of its source, and only such a source is ever
// answered; a full table gives up the peer heard from least recently.

#include "network/BufferDynamique.h"
#include "network/Tables_CommIP.h"
#include "network/VclCommIp.h"
#include "platform/net/SocketsUdp.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace orv {

class TClassLimitationDemandeDePresence;

ORV_RESOURCESTRING(
    VclCommUdp_RS_ServeurActiverDebut_XSS,
    u"TCommunicationUdpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->")
ORV_RESOURCESTRING(VclCommUdp_RS_ServeurActiverFin_X, u"TCommunicationUdpServeur(%x).ActiverCommunication () <---")
ORV_RESOURCESTRING(VclCommUdp_RS_ActiverDebut_XSS,
                   u"TCommunicationUdp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->")
ORV_RESOURCESTRING(VclCommUdp_RS_ActiverFin_X, u"TCommunicationUdp(%x).ActiverCommunication () <---")
ORV_RESOURCESTRING(VclCommUdp_RS_ServeurDesactiverDebut_X,
                   u"TCommunicationUdpServeur(%x).DesactiverCommunication () --->")
ORV_RESOURCESTRING(VclCommUdp_RS_ServeurDesactiverFin_X,
                   u"TCommunicationUdpServeur(%x).DesactiverCommunication () <---")
ORV_RESOURCESTRING(VclCommUdp_RS_DesactiverDebut_X, u"TCommunicationUdp(%x).DesactiverCommunication () --->")
ORV_RESOURCESTRING(VclCommUdp_RS_DesactiverFin_X, u"TCommunicationUdp(%x).DesactiverCommunication () <---")
ORV_RESOURCESTRING(VclCommUdp_RS_PasDeReseau_SDS, u"Pas de réseau : diffusion vers %s:%d impossible (%s)")
ORV_RESOURCESTRING(VclCommUdp_RS_ClientsPresentsComplets_DS,
                   u"Clients présents au complet (%d) : datagramme de %s ignoré")

// The presence request's data: the sender's kind of process, then its application name as an
// ANSI short string of 10 bytes (longer names are cut).
struct TypeDemandePresence
{
    static constexpr int Taille = 12;

    TypeGenreProcess GenreApplication = TypeGenreProcess::GP_Inconnu;
    TypeChaineCourteAnsi<10> NomApplication;

    void Ecrire(uint8_t* AOctets) const;
    static TypeDemandePresence Lire(const uint8_t* AOctets);
};

// A peer heard on UDP.
struct TypeClientPresent
{
    sockaddr_in Adresse{};
    TypeGenreProcess GenreClient = TypeGenreProcess::GP_Inconnu;
    TypeProduitTramontis GenreProduit = TypeProduitTramontis::PTM_Aucun;
    QString Host;
    TypeNetVersion Version;
    int32_t IdentConnexion = 0;
    int32_t IdentConnexionParent = 0;
    TypeDefinitionProtocole Proto = TypeDefinitionProtocole::UDP;
    TypeStatutConnection Statut = TypeStatutConnection::NonAutorise;
    TDateTime HeureConnexion;
    // Read by the sweep instead of a timer per peer; set through the table (NoterActivite),
    // which keeps its peers in that order.
    TDateTime DerniereActivite;
    TypeInfosFluxDonnees InfosFluxDonnees;
    // The TCP port a server described itself with (its 402-byte record); 0 until then.
    uint16_t PortTcp = 0;
    // Its presence signal answered this server's own request in time, and waits for the
    // server's record to be told.
    bool SignalEnAttente = false;
};

// The present clients, unique by address (compared as the 16 bytes of the address) and by
// number.
class TXiClientPresent : public TObject
{
    ORV_CLASSE(TXiClientPresent, TObject)
public:
    // False, with nothing stored, when the address or the number is taken.
    bool Ajouter(const TypeClientPresent& AClient);
    TypeClientPresent* ParAdresse(const sockaddr_in& AAdresse);
    TypeClientPresent* ParIdent(int32_t AIdent);
    void Supprimer(int32_t AIdent);
    int Count() const { return int(FClients.size()); }
    // The numbers in the order of the address index.
    std::vector<int32_t> IdentsParAdresse() const;
    // The peer heard from at AMoment.
    void NoterActivite(TypeClientPresent& AClient, TDateTime AMoment);
    // The peer heard from least recently, the first by address among those heard at the same
    // moment; 0 when the table is empty. Read once per newcomer of a full table: a walk over the
    // table each time held the loop for as long as a flood of newcomers from forged sources
    // went on.
    int32_t MoinsRecent() const;

private:
    using TypeCleAdresse = std::array<uint8_t, sizeof(sockaddr_in)>;
    static TypeCleAdresse Cle(const sockaddr_in& AAdresse);

    std::map<int32_t, TypeClientPresent> FClients;
    std::map<TypeCleAdresse, int32_t> FParAdresse;
    std::set<std::tuple<TDateTime, TypeCleAdresse, int32_t>> FParActivite;
};

class TCommunicationUdp : public TCommunicationIp
{
    ORV_CLASSE(TCommunicationUdp, TCommunicationIp)
public:
    // The largest datagram read; the rest of a longer one is lost, and its frame with it.
    static constexpr int TailleMaxDatagramme = 20482;

    explicit TCommunicationUdp(TClassBlackListageClientServeur* ABlackList);
    ~TCommunicationUdp() override;

    // Broadcasts a presence request with this program's kind and name.
    void DemanderServeursPresents(TObject* ASender);
    TypeInfosEchange EnMultiDiffusion() const { return {0, TypeGenreEchange::GE_Diffusion}; }
    virtual TypeInfosEchange AuDestinataire(int32_t AIdentConnexion) const
    {
        return {AIdentConnexion, TypeGenreEchange::GE_Unique};
    }

    int LastError() const { return FLastError; }
    // The port bound (the system's choice when the port text was "0"); 0 when inactive.
    uint16_t GetPortNum() const;
    // Where broadcasts go: "255.255.255.255" unless set (a test on a machine without a route
    // unicasts to the loopback instead).
    const QString& AdresseDiffusion() const { return FAdresseDiffusion; }
    void SetAdresseDiffusion(const QString& A) { FAdresseDiffusion = A; }

    // The socket the next activation opens; the real one when none is given.
    std::function<std::unique_ptr<ISocketUdp>()> FabriqueSocket;

protected:
    // Whether the sender's datagrams are taken at all.
    virtual bool AutoriserReception(const sockaddr_in& AEmetteur) = 0;
    // The reception format of a sender's frames, looked up again before each frame; False when
    // the sender's datagrams are not taken.
    virtual bool GetInfosDistant(const sockaddr_in& AAdresse, int ASens, TypeAccesFormatReception& AFormat);
    virtual bool TraiterSignalerPresence(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                         const void* /*AParametre*/, uint32_t /*ATaille*/)
    {
        return true;
    }

    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif AMode) override;
    QString GetPortServeur() const override { return FPortLocal; }
    void EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe) override;
    // A spoofable source never reaches the shared black list: the owner alone is told.
    void SignalerMauvaisFormat(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                               const QString& ARaison) override;
    // Nothing on UDP is authenticated, and a sender sends one frame a datagram: the frames of a
    // datagram together inflate no more than the handshake's largest order carries, nor more
    // than a few times the datagram's own bytes.
    uint32_t TailleMaxDonnees(const TypeMessageRecu& AEntete) const override;
    // A datagram is read no further than its first frame refused or reported: a sender never puts
    // more than one frame in a datagram, and hundreds of tiny frames past its allowance would
    // each cost a refusal and its report.
    bool LectureActive() const override { return TCommunicationIp::LectureActive() && !FDatagrammeAbandonne; }
    // Each frame handled counts as a KiB more of what the datagram may inflate, as before
    // authentication on TCP: hundreds of frames that announce next to nothing cost their handling
    // each, and a datagram's allowance stops them as it stops large ones.
    void AvantTraitementOrdre(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                              uint32_t AOrdreID) override;

    // Sends one datagram; False when it could not leave (the failure is handled as the socket
    // error policy says, so this may raise).
    bool EnvoyerDatagramme(const QByteArray& ATrame, const sockaddr_in& ADestinataire);
    // The socket error policy: 10035 is ignored; 10048 raises EActivationImpossible, 11004
    // EConversionPortImpossible, any other code EErreurReseau with the address text.
    void GererErreurSocket(int ACode, const QString& AAdresse);
    // Whether a datagram is this socket's own, sent back to it by a broadcast.
    bool EstEchoLocal(const sockaddr_in& AEmetteur) const;
    QString TexteAdresse(const sockaddr_in& AAdresse) const;

    std::unique_ptr<ISocketUdp> FSocket;
    int32_t FIdentConnexion = 1;
    TypeInfosFluxDonnees FInfosFluxDonnees;
    int FLastError = 0;
    QString FAdresseDiffusion = QStringLiteral("255.255.255.255");

private:
    void ReceptionDatagrammes();
    void ErreurSocket(int ACode);
    uint16_t PortNumerique(const QString& APort) const;
    bool TraiterOrdreReseau(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                            uint32_t ATaille);
    bool TraiterReponseOrdre(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                             uint32_t ATaille);

    std::vector<uint8_t> FDatagramme;
    // What the frames of the datagram being read may still inflate to (TailleMaxDonnees draws
    // on it as it admits a message's data).
    mutable uint32_t FDonneesRestantDatagramme = 0;
    mutable bool FDatagrammeAbandonne = false;
};

class TCommunicationUdpServeur : public TCommunicationUdp
{
    ORV_CLASSE(TCommunicationUdpServeur, TCommunicationUdp)
public:
    using TSurDetectionServeurPresent =
        std::function<void(const sockaddr_in& AAdresse, const TypeClientPresent& AServeur)>;
    using TNotifyEvent = std::function<void(TObject* ASender)>;

    static constexpr int DelaiInactiviteMs = 20000;
    static constexpr int NombreMaxClientsPresents = 4096;

    // ALimitation is not owned and may be nil.
    TCommunicationUdpServeur(TClassBlackListageClientServeur* ABlackList,
                             TClassLimitationDemandeDePresence* ALimitation);
    ~TCommunicationUdpServeur() override;

    // Sends the presence signal (no data).
    void SignalerPresence(const TypeInfosEchange& AInfosEchange);
    TClassLimitationDemandeDePresence* GetLimitationDemandeDePresence() const { return FLimitationDemandeDePresence; }
    // Nil while inactive.
    TXiClientPresent* TableClientPresent() const { return FTableClientPresent.get(); }
    // Removes the peers silent for the delay; the loop runs it once a second, tests call it
    // after moving the network clock.
    void VerifierClientsPresents();

    TNotifyEvent SurChangementClientsPresents;
    // Another server answered this server's presence request in time, and described itself
    // as a server (the record's PortTcp is the port it named); told once per such signal. Nothing of
    // this is proved: the datagrams may be forged, and the owner confirms before it acts.
    TSurDetectionServeurPresent SurDetectionServeurPresent;

protected:
    bool AutoriserReception(const sockaddr_in& AEmetteur) override;
    bool GetInfosDistant(const sockaddr_in& AAdresse, int ASens, TypeAccesFormatReception& AFormat) override;
    bool TraiterSignalerPresence(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                 const void* AParametre, uint32_t ATaille) override;
    bool TraiterDemanderHost(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                             uint32_t ATaille) override;
    bool TraiterEnvoyerHost(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                            uint32_t ATaille) override;
    bool TraiterDeconnexion(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                            uint32_t ATaille) override;
    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif AMode) override;
    void EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe) override;

private:
    bool TraiterDemandePresence(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                const void* AParametre, uint32_t ATaille);
    void SupprimerClientPresent(int32_t AIdent, bool ASignaler);
    void ViderTable(bool ASignaler);
    void SignalerChangement();
    void SignalerServeurPresent(const sockaddr_in& AAdresse);
    // A record for a peer heard for the first time, asked to describe itself; nil when none
    // can be made.
    TypeClientPresent* AjouterClientPresent(const sockaddr_in& AAdresse);

    TObjetPossede<TXiClientPresent> FTableClientPresent;
    TClassLimitationDemandeDePresence* FLimitationDemandeDePresence;
    // When this server's own presence request left at activation; a presence signal counts
    // only within DelaiFenetrePresenceMs of it.
    bool FDemandePresenceEnvoyee = false;
    TDateTime FHeureDemandePresence;
    std::unique_ptr<QTimer> FTimerVerification;
    // The reception format of a datagram from a source without a record.
    TypeInfosFluxDonnees FFormatInconnu;
};

} // namespace orv
