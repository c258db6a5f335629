#include "platform/net/SocketsTcp.h"

#include "platform/net/CodesErreurSocket.h"
#include "platform/text/Format.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace orv {

QString TexteErreurSocket(int ACode)
{
    int erreur = ACode;
    for (const auto& correspondance : CorrespondancesErreursSocket)
        if (correspondance.CodeWSA == ACode) {
            erreur = correspondance.Errno;
            break;
        }
    return QString::fromLocal8Bit(std::strerror(erreur));
}

ESocketError::ESocketError(int ACode, const QString& AOperation)
    : Exception(Format(SocketsTcp_RS_ErreurSocket_SDS(), {TexteErreurSocket(ACode), ACode, AOperation})), FCode(ACode)
{}

namespace {

uint64_t GProchainNumero = 1;

// Connections taken from the listen queue in the listener's event, which goes first in every
// pass of the socket set: one, so that a newcomer never waits behind the reads and the
// connections already there (a login under way) are not kept waiting behind a crowd's.
constexpr int AcceptationsEnTete = 1;
// Then, at the pass's end, once those have been served, the rest of the queue up to this bound
// per pass. One a pass cost every connection of a crowd a whole turn of the main loop (two
// waits in the kernel, most of the loop's time at 12,000 connections a second), so that the
// queue outgrew its bound and the kernel dropped lawful newcomers, whose SYNs came again a
// second later. Bounded, so that a pass's newcomers never hold the next reads long.
constexpr int AcceptationsParPassage = 64;
// Where the system cannot hand the receive buffer back to its own tuning (a kernel older than
// 5.14, without SO_BUF_LOCK): a large fixed buffer, capped at net.core.rmem_max.
constexpr int TailleReceptionLibre = 4 * 1024 * 1024;
#ifndef SO_BUF_LOCK
constexpr int SO_BUF_LOCK = 72;
#endif
// The bit of SO_BUF_LOCK that says the receive buffer was set by hand (the kernel's
// SOCK_RCVBUF_LOCK): while it is on, the kernel does not grow the buffer with the transfer.
constexpr int VerrouTamponReception = 2;

// One descriptor kept in reserve for the process: when accept() fails for lack of descriptors,
// the pending connection stays ready in the backlog and the level-triggered listener would wake
// the loop again at once, for ever. Giving the reserve back for an instant lets the connection be
// taken and closed, so its peer hears a refusal and the loop goes quiet.
int GDescripteurReserve = -1;

void OuvrirDescripteurReserve()
{
    if (GDescripteurReserve < 0)
        GDescripteurReserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Answers whether a pending connection was taken and closed.
bool RefuserFauteDeDescripteurs(int AEcoute)
{
    if (GDescripteurReserve < 0)
        return false;
    ::close(GDescripteurReserve);
    GDescripteurReserve = -1;
    const int handle = ::accept4(AEcoute, nullptr, nullptr, SOCK_CLOEXEC);
    if (handle >= 0)
        ::close(handle);
    OuvrirDescripteurReserve();
    return handle >= 0;
}

[[noreturn]] void LeverErreurSocket(int ACode, const QString& AOperation)
{
    if (ACode == CodeWSAEConnAborted)
        throw ESocketErrorDeconnexion(ACode, AOperation);
    throw ESocketError(ACode, AOperation);
}

} // namespace

class TServerSocket::TSocketClient final : public ISocketClient, public IAbonneBoucleSockets
{
public:
    TSocketClient(TServerSocket& AServeur, int AHandle, const sockaddr_in& AAdresse)
        : FServeur(AServeur), FHandle(AHandle), FAdresse(AAdresse), FNumero(GProchainNumero++)
    {}
    ~TSocketClient() { Liberer(); }

    // Watched by the socket set once its acceptance is handled, with what that asked for: a
    // connection closed there (refused, or already reset by its peer when its first frame went
    // out, as half of a crowd's were once the listen queue was long) never joins the set nor
    // leaves it, two system calls of the loop saved.
    void Inscrire()
    {
        if (FHandle >= 0 && FCle == 0)
            FCle = TBoucleSockets::Instance().Ajouter(FHandle, Masque(), *this);
    }

    uint64_t Numero() const override { return FNumero; }
    bool Connecte() const override { return FHandle >= 0; }
    int Descripteur() const override { return FHandle; }
    const sockaddr_in& AdresseDistante() const override { return FAdresse; }

    bool NonPrisParLePairAuPlus(int64_t AOctets) override
    {
        if (AOctets < 0)
            return false;
        if (FHandle < 0)
            return true;
        // Asked before every frame of an unauthenticated connection, and the answer was nearly
        // always what was known already: the queue is at most what it was at the last answer
        // plus what was sent since.
        if (FNonPrisConnu + FEnvoyesDepuis + FConfiesAuDuplicata <= uint64_t(AOctets))
            return true;
        int taille = 0;
        if (ioctl(FHandle, SIOCOUTQ, &taille) != 0)
            return true;
        FNonPrisConnu = uint64_t(std::max(0, taille));
        // What a sender thread still holds reaches the queue after this answer: it stays counted
        // until the sender is known to hold nothing.
        FEnvoyesDepuis = 0;
        return FNonPrisConnu <= uint64_t(AOctets);
    }

    void NoterEnvoiParDuplicata(int AOctets) override
    {
        if (AOctets > 0)
            FConfiesAuDuplicata += uint64_t(AOctets);
    }

    void NoterDuplicataVide() override
    {
        FEnvoyesDepuis += FConfiesAuDuplicata;
        FConfiesAuDuplicata = 0;
    }

    void LimiterReception(int AOctets) override
    {
        if (FHandle < 0)
            return;
        if (AOctets > 0) {
            // The size the system chose for it, to start from again once it is no longer bounded:
            // the listener's, which the system copied into it at the accept, unless its own was
            // already changed (bounded before). Asked of the listener once rather than of every
            // socket: a system call per connection on the loop that every connection waits for.
            if (FReceptionSysteme == 0 && !FReceptionChangee)
                FReceptionSysteme = FServeur.FReceptionInitiale;
            if (FReceptionSysteme == 0) {
                socklen_t taille = sizeof(FReceptionSysteme);
                if (getsockopt(FHandle, SOL_SOCKET, SO_RCVBUF, &FReceptionSysteme, &taille) != 0)
                    FReceptionSysteme = 0;
            }
            FReceptionChangee = true;
            setsockopt(FHandle, SOL_SOCKET, SO_RCVBUF, &AOctets, sizeof(AOctets));
            return;
        }
        // A size set by hand stays fixed for the socket's life and caps the window at
        // net.core.rmem_max, however far the peer: the buffer goes back to the size the system
        // gave it and to the system's tuning, which grows it with the transfer (up to
        // net.ipv4.tcp_rmem).
        if (FReceptionSysteme > 0) {
            // The system doubles what it is asked for its own book-keeping.
            const int demande = FReceptionSysteme / 2;
            setsockopt(FHandle, SOL_SOCKET, SO_RCVBUF, &demande, sizeof(demande));
        }
        int verrous = 0;
        socklen_t taille = sizeof(verrous);
        if (getsockopt(FHandle, SOL_SOCKET, SO_BUF_LOCK, &verrous, &taille) == 0) {
            verrous &= ~VerrouTamponReception;
            if (setsockopt(FHandle, SOL_SOCKET, SO_BUF_LOCK, &verrous, sizeof(verrous)) == 0)
                return;
        }
        setsockopt(FHandle, SOL_SOCKET, SO_RCVBUF, &TailleReceptionLibre, sizeof(TailleReceptionLibre));
    }

    int TailleRecevable() override
    {
        int taille = 0;
        if (FHandle < 0 || ioctl(FHandle, FIONREAD, &taille) != 0)
            return 0;
        return taille;
    }

    int Recevoir(void* ABuffer, int ATaille) override
    {
        if (FHandle < 0 || ATaille <= 0)
            return 0;
        ssize_t recu;
        do
            recu = ::recv(FHandle, ABuffer, size_t(ATaille), MSG_DONTWAIT);
        while (recu < 0 && errno == EINTR);
        if (recu == 0)
            FFinLue = true;
        if (recu >= 0)
            return int(recu);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        Echec(TErrorEvent::eeReceive, errno, QStringLiteral("recv"));
        return -1;
    }

    int Envoyer(const void* ABuffer, int ATaille) override
    {
        int erreur = 0;
        const int envoye = EnvoyerSeul(ABuffer, ATaille, erreur);
        return TerminerEnvoi(envoye, ATaille, erreur);
    }

    int EnvoyerSeul(const void* ABuffer, int ATaille, int& AErreur) override
    {
        AErreur = 0;
        if (FHandle < 0 || ATaille <= 0)
            return 0;
        ssize_t envoye;
        do
            envoye = ::send(FHandle, ABuffer, size_t(ATaille), MSG_NOSIGNAL | MSG_DONTWAIT);
        while (envoye < 0 && errno == EINTR);
        if (envoye >= 0) {
            FEnvoyesDepuis += uint64_t(envoye);
            return int(envoye);
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            AErreur = errno;
        return -1;
    }

    int TerminerEnvoi(int AResultat, int ATaille, int AErreur) override
    {
        if (FHandle < 0)
            return AResultat < 0 ? 0 : AResultat;
        if (AResultat >= 0) {
            if (AResultat < ATaille)
                AttendreEcriture();
            return AResultat;
        }
        if (AErreur == 0) {
            AttendreEcriture();
            return -1;
        }
        Echec(TErrorEvent::eeSend, AErreur, QStringLiteral("send"));
        return -1;
    }

    void Fermer() override
    {
        if (FHandle < 0)
            return;
        Liberer();
        FServeur.ClientFerme(*this);
    }

    void EvenementSocket(uint32_t AEvenements) override
    {
        TPorteeEvenement portee(FServeur);
        if ((AEvenements & EPOLLERR) != 0) {
            int erreur = 0;
            socklen_t taille = sizeof(erreur);
            getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &erreur, &taille);
            int code = CodeWSADepuisErrno(erreur != 0 ? erreur : ECONNRESET);
            if (FServeur.FEvenements.SurErreur)
                FServeur.FEvenements.SurErreur(*this, TErrorEvent::eeGeneral, code);
            Fermer();
            return;
        }
        if ((AEvenements & EPOLLOUT) != 0 && FHandle >= 0) {
            // A write event is owed once per would-block, as the socket classes give it.
            FEcritureAttendue = false;
            Surveiller();
            if (FServeur.FEvenements.SurEcriture)
                FServeur.FEvenements.SurEcriture(*this);
        }
        if ((AEvenements & EPOLLHUP) != 0 && FHandle >= 0 && FLectureSuspendue) {
            // Both ways are over: nothing more can be sent, and a hang-up would be told again at
            // every wait while nobody reads.
            Fermer();
            return;
        }
        if ((AEvenements & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) != 0 && FHandle >= 0 && !FLectureSuspendue) {
            // Readable without a hang-up means bytes are waiting: the reader takes them until the
            // socket gives less than asked, with no question first about how many there are.
            // Only the peer's close, once per connection, is worth a look at what it left.
            const bool fin = (AEvenements & (EPOLLRDHUP | EPOLLHUP)) != 0;
            FFinLue = false;
            const int disponible = fin ? TailleRecevable() : 1;
            if (disponible > 0 && FServeur.FEvenements.SurLecture)
                FServeur.FEvenements.SurLecture(*this);
            // A receive that found the end is the peer's close; so is a hang-up once what it
            // sent before has been read.
            if (FHandle >= 0 && (FFinLue || (fin && (disponible == 0 || TailleRecevable() == 0))))
                Fermer();
        }
    }

    void SuspendreLecture(bool ASuspendre) override
    {
        if (FHandle < 0 || FLectureSuspendue == ASuspendre)
            return;
        FLectureSuspendue = ASuspendre;
        Surveiller();
    }

private:
    // What the socket set watches: reads unless suspended, writes while one is owed.
    uint32_t Masque() const
    {
        return (FLectureSuspendue ? 0u : uint32_t(EPOLLIN | EPOLLRDHUP)) |
               (FEcritureAttendue ? uint32_t(EPOLLOUT) : 0u);
    }

    // Not yet in the set (its acceptance under way): it joins with the mask as it then stands.
    void Surveiller()
    {
        if (FCle != 0)
            TBoucleSockets::Instance().Modifier(FCle, Masque());
    }

    void AttendreEcriture()
    {
        if (FEcritureAttendue)
            return;
        FEcritureAttendue = true;
        Surveiller();
    }

    void Echec(TErrorEvent AGenre, int AErrno, const QString& AOperation)
    {
        int code = CodeWSADepuisErrno(AErrno);
        if (FServeur.FEvenements.SurErreur)
            FServeur.FEvenements.SurErreur(*this, AGenre, code);
        Fermer();
        if (code != 0)
            LeverErreurSocket(code, AOperation);
    }

    void Liberer()
    {
        if (FHandle < 0)
            return;
        if (FCle != 0)
            TBoucleSockets::Instance().Retirer(std::exchange(FCle, 0));
        // Out of the set first, so no event of it comes after this; until whoever took the
        // descriptor closes it, its number is not given again.
        const int handle = FHandle;
        FHandle = -1;
        if (!FServeur.FFermeture || !FServeur.FFermeture(handle, FNumero))
            ::close(handle);
    }

    TServerSocket& FServeur;
    int FHandle;
    sockaddr_in FAdresse;
    uint64_t FNumero;
    uint64_t FCle = 0;
    bool FEcritureAttendue = false;
    bool FLectureSuspendue = false;
    // The last receive found the end of the stream.
    bool FFinLue = false;
    // The receive buffer the system gave the socket before it was bounded (0: never bounded).
    int FReceptionSysteme = 0;
    // Its receive buffer was set by hand at least once, so it is no longer the listener's.
    bool FReceptionChangee = false;
    // The system's send queue at its last answer, what was sent since, and what was handed to a
    // duplicate's sender and may still be written after any answer: the queue is no longer than
    // their sum. Sent from another thread only while this socket's own waits (EnvoyerSeul), or
    // counted on it (a duplicate's).
    uint64_t FNonPrisConnu = 0;
    uint64_t FEnvoyesDepuis = 0;
    uint64_t FConfiesAuDuplicata = 0;
};

TServerSocket::TServerSocket() = default;

TServerSocket::~TServerSocket()
{
    // No handler runs for a server that is going away: its owner is going too, and with it
    // whoever closed for it.
    FEvenements = {};
    FFermeture = {};
    Fermer();
}

void TServerSocket::Ouvrir(uint32_t AAdresse, uint16_t APort)
{
    if (Actif())
        return;
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
        LeverErreurSocket(CodeWSADepuisErrno(errno), QStringLiteral("socket"));
    auto echec = [handle](const char* AOperation) {
        const int erreur = errno;
        ::close(handle);
        LeverErreurSocket(CodeWSADepuisErrno(erreur), QLatin1String(AOperation));
    };
    // The listener alone reuses the address, so a restart does not wait for the connections of
    // the previous run to time out.
    const int un = 1;
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &un, sizeof(un)) != 0)
        echec("setsockopt");
    // Frames leave in pieces of at most 1 KiB: with Nagle's delay and the peer's delayed
    // acknowledgement, the last piece of every answer would wait tens of milliseconds. Linux
    // gives the listener's setting to every connection it accepts, which saves a system call
    // per connection; where it did not take, each accepted socket is set instead.
    FSansDelaiHerite = setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &un, sizeof(un)) == 0;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(APort);
    adresse.sin_addr.s_addr = AAdresse;
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&adresse), sizeof(adresse)) != 0)
        echec("bind");
    if (::listen(handle, SOMAXCONN) != 0)
        echec("listen");
    socklen_t taille = sizeof(adresse);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
        echec("getsockname");
    // Not bounded on the listener itself, though every accepted socket would inherit it: the
    // window scale a connection announces in its handshake follows the listener's buffer, and a
    // small one there would cap the connection's window at 64 KiB for its whole life, after the
    // bound is lifted too.
    socklen_t tailleReception = sizeof(FReceptionInitiale);
    if (getsockopt(handle, SOL_SOCKET, SO_RCVBUF, &FReceptionInitiale, &tailleReception) != 0)
        FReceptionInitiale = 0;
    OuvrirDescripteurReserve();
    try {
        FCle = TBoucleSockets::Instance().Ajouter(handle, EPOLLIN, *this, true);
    } catch (...) {
        ::close(handle);
        throw;
    }
    FHandle = handle;
    FPort = ntohs(adresse.sin_port);
    FEnPremier = true;
    FResteAAccepter = false;
    FFinDePassage = [this] { AccepterEnFinDePassage(); };
    // After the pass's other end-of-pass work, whenever that was set up: the answers the pass
    // gave a sleeping sender leave before the crowd's acceptances.
    TBoucleSockets::Instance().AjouterFinDePassage(&FFinDePassage, true);
}

void TServerSocket::AccepterEnPremier(bool APremier)
{
    FEnPremier = APremier;
    if (FHandle >= 0)
        TBoucleSockets::Instance().Prioriser(FCle, APremier);
}

void TServerSocket::Fermer()
{
    while (!FClients.empty())
        FClients.begin()->second->Fermer();
    if (FProfondeur == 0)
        FFermes.clear();
    if (FHandle >= 0) {
        TBoucleSockets::Instance().RetirerFinDePassage(&FFinDePassage);
        TBoucleSockets::Instance().Retirer(FCle);
        ::close(FHandle);
        FHandle = -1;
        FPort = 0;
        FResteAAccepter = false;
    }
}

ISocketClient* TServerSocket::Client(uint64_t ANumero)
{
    const auto trouve = FClients.find(ANumero);
    return trouve == FClients.end() ? nullptr : trouve->second.get();
}

void TServerSocket::EvenementSocket(uint32_t /*AEvenements*/)
{
    TPorteeEvenement portee(*this);
    // A server at its limit takes one a pass: each newcomer then closes a connection whose
    // handshake is under way.
    FResteAAccepter = Accepter(AcceptationsEnTete) && FEnPremier;
}

void TServerSocket::AccepterEnFinDePassage()
{
    if (!std::exchange(FResteAAccepter, false) || FHandle < 0 || !FEnPremier)
        return;
    TPorteeEvenement portee(*this);
    Accepter(AcceptationsParPassage - AcceptationsEnTete);
}

bool TServerSocket::Accepter(int AMaximum)
{
    // Before the loop reads the connections already there (the socket set hands this event
    // first): a busy loop whose reads came first let its listen queue overflow, and newcomers'
    // SYNs were dropped and sent again seconds later. The listener is level-triggered, so the
    // next pass takes the next one first again.
    int acceptees = 0;
    // Once the server reaches its limit (told by an acceptance), one a pass again.
    for (; acceptees < AMaximum && FHandle >= 0 && (acceptees == 0 || FEnPremier);) {
        sockaddr_in adresse{};
        socklen_t taille = sizeof(adresse);
        const int handle =
            ::accept4(FHandle, reinterpret_cast<sockaddr*>(&adresse), &taille, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (handle < 0) {
            // EAGAIN: all taken. A connection the peer aborted before it was taken is simply
            // gone. Out of descriptors: the pending ones are refused while it lasts.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if ((errno == EMFILE || errno == ENFILE) && RefuserFauteDeDescripteurs(FHandle))
                continue;
            return false;
        }
        ++acceptees;
        if (!FSansDelaiHerite) {
            const int un = 1;
            setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &un, sizeof(un));
        }
        std::unique_ptr<TSocketClient> client;
        try {
            client = std::make_unique<TSocketClient>(*this, handle, adresse);
        } catch (...) {
            ::close(handle);
            throw;
        }
        TSocketClient& reference = *client;
        const uint64_t numero = reference.Numero();
        FClients.emplace(numero, std::move(client));
        try {
            if (FEvenements.SurAcceptation)
                FEvenements.SurAcceptation(reference);
        } catch (...) {
            // Watched all the same, as a handler that returned leaves it: one nobody watches is
            // never read nor closed when its peer leaves, and holds its descriptor until the
            // server closes.
            Inscrire(numero);
            throw;
        }
        Inscrire(numero);
    }
    return acceptees == AMaximum && FHandle >= 0 && FEnPremier;
}

void TServerSocket::Inscrire(uint64_t ANumero)
{
    // Looked up again: the handler may have closed it, and freed it by turning the loop.
    const auto trouve = FClients.find(ANumero);
    if (trouve == FClients.end())
        return;
    TSocketClient& accepte = *trouve->second;
    try {
        accepte.Inscrire();
    } catch (...) {
        accepte.Fermer();
        throw;
    }
}

void TServerSocket::ClientFerme(TSocketClient& AClient)
{
    const auto trouve = FClients.find(AClient.Numero());
    if (trouve == FClients.end())
        return;
    FFermes.push_back(std::move(trouve->second));
    FClients.erase(trouve);
    if (FEvenements.SurDeconnexion)
        FEvenements.SurDeconnexion(AClient);
}

TServerSocket::TPorteeEvenement::TPorteeEvenement(TServerSocket& AServeur) : FServeur(AServeur)
{
    // Only the outermost event frees: a handler that runs the loop again (a wait that pumps
    // messages) still holds the socket of its own event.
    if (FServeur.FProfondeur++ == 0)
        FServeur.FFermes.clear();
}

TServerSocket::TPorteeEvenement::~TPorteeEvenement()
{
    --FServeur.FProfondeur;
}

} // namespace orv
