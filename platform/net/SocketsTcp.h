#pragma once
// Non-blocking TCP sockets of our own, watched through the process's epoll set: a listening
// socket and the connections it accepts. What the network layer relies on is visible here and
// not hidden by a buffering layer: a send takes fewer bytes than offered, or none when the
// socket would block; the receivable length; and the system's errors as WSA codes.
//
// Every event runs on the main thread. A closed connection stays a valid object until the next
// event of its server, so a handler that closes the socket it was handed may go on using it.

#include "platform/net/BoucleSockets.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(SocketsTcp_RS_ErreurSocket_SDS, u"Erreur de socket : %s (%d), sur l'opération '%s'")

// The kind of a socket error, as its handler is told.
enum class TErrorEvent : uint8_t { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

class ESocketError : public Exception
{
    ORV_CLASSE(ESocketError, Exception)
public:
    // The message: the system's text of the code, the code and the operation.
    ESocketError(int ACode, const QString& AOperation);
    int Code() const { return FCode; }

private:
    int FCode;
};

// A send on a connection the peer aborted (WSA code 10053).
class ESocketErrorDeconnexion : public ESocketError
{
    ORV_CLASSE(ESocketErrorDeconnexion, ESocketError)
public:
    using ESocketError::ESocketError;
};

// The system's text of a WSA code or an errno.
QString TexteErreurSocket(int ACode);

// One accepted connection, as the server's handlers see it.
class ISocketClient
{
public:
    // Unique in the process and never reused, so a handler may keep it once the socket is gone.
    virtual uint64_t Numero() const = 0;
    virtual bool Connecte() const = 0;
    virtual const sockaddr_in& AdresseDistante() const = 0;
    // The bytes receivable without waiting (a system call: readers do without it).
    virtual int TailleRecevable() = 0;
    // The count received; 0 when the peer closed, -1 when nothing is there.
    virtual int Recevoir(void* ABuffer, int ATaille) = 0;
    // The count the socket took, -1 when it would block (a write event follows once it can take
    // more). Any other failure runs the server's error handler with eeSend and the code, closes
    // the socket and, when the handler left the code non-zero, raises ESocketErrorDeconnexion
    // for 10053 and ESocketError for the others.
    virtual int Envoyer(const void* ABuffer, int ATaille) = 0;
    // Envoyer in two halves, for one frame sent to many sockets by several threads at once.
    // EnvoyerSeul only hands the bytes to the system: it may run on any thread while the
    // socket's own thread waits for it and no other thread sends on this socket; it answers
    // the count taken, or -1 with AErreur, the socket's own record of why (0: it would block).
    // TerminerEnvoi, back on the socket's thread with the last call's answer, size and record,
    // does what Envoyer does after its send and answers what Envoyer would have. A socket that
    // cannot split its send answers -2 from EnvoyerSeul: its caller uses Envoyer instead.
    virtual int EnvoyerSeul(const void* /*ABuffer*/, int /*ATaille*/, int& /*AErreur*/) { return -2; }
    virtual int TerminerEnvoi(int AResultat, int /*ATaille*/, int /*AErreur*/) { return AResultat; }
    // Closes the connection; its disconnection event runs now (once).
    virtual void Fermer() = 0;
    // Stops (True) or resumes telling of bytes to read: what the peer sends meanwhile waits in
    // the system, which slows the peer down. Write events and errors are still told.
    virtual void SuspendreLecture(bool /*ASuspendre*/) {}
    // Bounds what the system holds of what the peer sends before it is read (the socket's receive
    // buffer, so the window the peer is given); 0 gives the buffer back to the system's own
    // tuning, which grows it with what the peer sends. A connection that has not proved who it
    // is holds little in the system, whatever it sends.
    virtual void LimiterReception(int /*AOctets*/) {}
    // The system's descriptor, for a thread that sends through a duplicate of its own; -1 for a
    // socket without one.
    virtual int Descripteur() const { return -1; }
    // Whether what the system still holds of what was sent, not yet taken by the peer (its send
    // queue), is at most AOctets: a send that took everything says nothing of whether the peer
    // reads. A system call only when the bytes sent since the system last answered could have
    // taken the queue past AOctets: the queue grows by no more than what is sent.
    virtual bool NonPrisParLePairAuPlus(int64_t AOctets) { return AOctets >= 0; }
    // Bytes handed to another thread that sends them through a duplicate of the descriptor: they
    // may lie in the system's queue as the socket's own sends do, and may reach it only after
    // the system last answered, so they count until NoterDuplicataVide.
    virtual void NoterEnvoiParDuplicata(int /*AOctets*/) {}
    // That thread holds none of them any more: they are in the system's queue or came back.
    virtual void NoterDuplicataVide() {}

protected:
    ~ISocketClient() = default;
};

struct TypeEvenementsServeurSocket
{
    std::function<void(ISocketClient&)> SurAcceptation;
    std::function<void(ISocketClient&)> SurLecture;
    std::function<void(ISocketClient&)> SurEcriture;
    std::function<void(ISocketClient&)> SurDeconnexion;
    // ACode may be set to 0 to have the error ignored.
    std::function<void(ISocketClient&, TErrorEvent, int& ACode)> SurErreur;
};

// A listening socket and its connections; the network layer sees the real one or a fake.
class IServeurSocket
{
public:
    virtual ~IServeurSocket() = default;
    virtual void DefinirEvenements(TypeEvenementsServeurSocket AEvenements) = 0;
    // Listens on the stored IPv4 address and port (0: the system chooses); raises ESocketError
    // with the WSA code, leaving the server inactive.
    virtual void Ouvrir(uint32_t AAdresse, uint16_t APort) = 0;
    // Closes every connection (each with its disconnection event), then the listening socket.
    virtual void Fermer() = 0;
    virtual bool Actif() const = 0;
    // The port listened on, in host order; 0 when inactive.
    virtual uint16_t Port() const = 0;
    // The connection of that number, nil when it is closed or unknown.
    virtual ISocketClient* Client(uint64_t ANumero) = 0;
    virtual int NombreClients() const = 0;
    // Who closes the descriptor of a connection that ends (ANumero, its Numero()), once the
    // socket set has let it go: answers whether it took the descriptor over (then it closes
    // it, on whatever thread it likes; it must not raise), false to have it closed at once.
    // Nil: always at once. A server without descriptors of its own ignores it.
    using TypeFermetureDeleguee = std::function<bool(int AHandle, uint64_t ANumero)>;
    virtual void DefinirFermetureDeleguee(TypeFermetureDeleguee /*AFermeture*/) {}
    // Whether newcomers are taken before the connections already there are read (so when it
    // opens). A server at its limit takes them in turn: each newcomer then closes a connection
    // whose handshake is under way, and taking them first renews those places faster than a
    // login's round trips.
    virtual void AccepterEnPremier(bool /*APremier*/) {}
};

class TServerSocket final : public IServeurSocket, private IAbonneBoucleSockets
{
public:
    TServerSocket();
    ~TServerSocket() override;
    TServerSocket(const TServerSocket&) = delete;
    TServerSocket& operator=(const TServerSocket&) = delete;

    void DefinirEvenements(TypeEvenementsServeurSocket AEvenements) override { FEvenements = std::move(AEvenements); }
    void DefinirFermetureDeleguee(TypeFermetureDeleguee AFermeture) override { FFermeture = std::move(AFermeture); }
    void Ouvrir(uint32_t AAdresse, uint16_t APort) override;
    void Fermer() override;
    bool Actif() const override { return FHandle >= 0; }
    uint16_t Port() const override { return FPort; }
    ISocketClient* Client(uint64_t ANumero) override;
    int NombreClients() const override { return int(FClients.size()); }
    void AccepterEnPremier(bool APremier) override;

private:
    class TSocketClient;
    friend class TSocketClient;

    void EvenementSocket(uint32_t AEvenements) override;
    // Takes at most AMaximum connections from the listen queue; answers whether it stopped at
    // that bound (more may wait).
    bool Accepter(int AMaximum);
    // At the end of a pass whose listener event stopped at its bound: the rest of the queue,
    // once the connections already there have been served.
    void AccepterEnFinDePassage();
    // The accepted connection of that number, if its acceptance left it open, joins the socket
    // set.
    void Inscrire(uint64_t ANumero);
    void ClientFerme(TSocketClient& AClient);

    // Around every event: the connections closed before it are freed as it starts.
    class TPorteeEvenement
    {
    public:
        explicit TPorteeEvenement(TServerSocket& AServeur);
        ~TPorteeEvenement();
        TPorteeEvenement(const TPorteeEvenement&) = delete;
        TPorteeEvenement& operator=(const TPorteeEvenement&) = delete;

    private:
        TServerSocket& FServeur;
    };

    TypeEvenementsServeurSocket FEvenements;
    TypeFermetureDeleguee FFermeture;
    int FHandle = -1;
    uint64_t FCle = 0;
    uint16_t FPort = 0;
    // The accepted sockets inherit the listener's TCP_NODELAY.
    bool FSansDelaiHerite = false;
    // The receive buffer every accepted socket starts with, a copy of the listener's (0:
    // unknown, each socket is asked).
    int FReceptionInitiale = 0;
    std::map<uint64_t, std::unique_ptr<TSocketClient>> FClients;
    std::vector<std::unique_ptr<TSocketClient>> FFermes;
    int FProfondeur = 0;
    // Newcomers go before the connections already there (see AccepterEnPremier).
    bool FEnPremier = true;
    // The pass's listener event left connections in the queue for the pass's end.
    bool FResteAAccepter = false;
    std::function<void()> FFinDePassage;
};

} // namespace orv
