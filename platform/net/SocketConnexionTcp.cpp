/*
 * Carries one outgoing connection from the request to its end on the process's epoll set.
 * Connecter registers the descriptor for writability, and an event then settles success or
 * failure; later events flush the bytes queued in FSortie and call the reader. An FHandle of -1
 * means closed, and it is tested again after each step that may have closed the socket. Once the
 * connection is under way, its failure or end goes through Terminer, while Fermer alone tells the
 * owner nothing.
 */
#include "platform/net/SocketConnexionTcp.h"

#include "platform/net/CodesErreurSocket.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

TSocketConnexionTcp::~TSocketConnexionTcp()
{
    // No handler runs for a socket that is going away: its owner is going too.
    FEvenements = {};
    Fermer();
}

int TSocketConnexionTcp::Connecter(const sockaddr_in& ADestinataire)
{
    Fermer();
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return CodeWSADepuisErrno(errno);
    int resultat;
    do
        resultat = ::connect(handle, reinterpret_cast<const sockaddr*>(&ADestinataire), sizeof(ADestinataire));
    while (resultat != 0 && errno == EINTR);
    if (resultat != 0 && errno != EINPROGRESS) {
        const int code = CodeWSADepuisErrno(errno);
        ::close(handle);
        return code;
    }
    try {
        // FHandle is set only after this succeeds, so an exception leaves the object closed and
        // the descriptor released here.
        FCle = TBoucleSockets::Instance().Ajouter(handle, EPOLLOUT, *this);
    } catch (...) {
        ::close(handle);
        throw;
    }
    FHandle = handle;
    FConnecte = false;
    // Fermer does not reset this flag: left set by an earlier connection, it would end the new one
    // after its first read event.
    FFermeLecture = false;
    FSortie.clear();
    return 0;
}

void TSocketConnexionTcp::Fermer()
{
    if (FHandle < 0)
        return;
    // Out of the set before the close, while the descriptor number still belongs to this socket.
    TBoucleSockets::Instance().Retirer(FCle);
    ::close(FHandle);
    FHandle = -1;
    FConnecte = false;
    FSortie.clear();
}

void TSocketConnexionTcp::Surveiller()
{
    // Writability is watched only while bytes are queued; an idle socket is nearly always writable
    // and would wake the loop for nothing.
    if (FHandle >= 0)
        TBoucleSockets::Instance().Modifier(FCle, EPOLLIN | EPOLLRDHUP | (FSortie.isEmpty() ? 0u : uint32_t(EPOLLOUT)));
}

void TSocketConnexionTcp::Envoyer(const void* ABuffer, int ATaille)
{
    if (FHandle < 0 || ATaille <= 0)
        return;
    // Bytes given before the connection is made wait here; the Surveiller call that follows the
    // connection then asks for EPOLLOUT because the queue is not empty.
    FSortie.append(static_cast<const char*>(ABuffer), ATaille);
    if (FConnecte)
        Ecrire();
}

void TSocketConnexionTcp::Ecrire()
{
    while (FHandle >= 0 && !FSortie.isEmpty()) {
        const ssize_t envoye =
            ::send(FHandle, FSortie.constData(), size_t(FSortie.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (envoye > 0) {
            // A partial send keeps the rest in order: of 10000 bytes with 4000 taken, the last
            // 6000 are tried next.
            FSortie.remove(0, qsizetype(envoye));
            continue;
        }
        if (envoye < 0 && errno == EINTR)
            continue;
        if (envoye < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // SurFermeture may thus run inside the owner's own call to Envoyer, before it returns.
        Terminer(CodeWSADepuisErrno(envoye < 0 ? errno : EPIPE), false);
        return;
    }
    Surveiller();
}

int TSocketConnexionTcp::Recevoir(void* ABuffer, int ATaille)
{
    if (FHandle < 0 || ATaille <= 0)
        return 0;
    ssize_t recu;
    do
        recu = ::recv(FHandle, ABuffer, size_t(ATaille), MSG_DONTWAIT);
    while (recu < 0 && errno == EINTR);
    if (recu > 0)
        return int(recu);
    // The end (or the failure) is told once the reader has taken what came before it.
    if (recu == 0)
        FFermeLecture = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK)
        FFermeLecture = true;
    return 0;
}

void TSocketConnexionTcp::Terminer(int ACode, bool AConnexion)
{
    // Closed before the handler is called, so the handler finds the socket free and may call
    // Connecter again.
    Fermer();
    const auto evenement = AConnexion ? FEvenements.SurConnexion : FEvenements.SurFermeture;
    if (evenement)
        evenement(ACode);
}

void TSocketConnexionTcp::EvenementSocket(uint32_t AEvenements)
{
    if (FHandle < 0)
        return;
    if (!FConnecte) {
        if ((AEvenements & (EPOLLOUT | EPOLLERR | EPOLLHUP)) == 0)
            return;
        int erreur = 0;
        socklen_t taille = sizeof(erreur);
        // SO_ERROR holds the outcome of the connect begun earlier: 0 when made, or ECONNREFUSED,
        // for instance, which the owner receives as 10061.
        if (getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &erreur, &taille) != 0)
            erreur = errno;
        if (erreur != 0) {
            Terminer(CodeWSADepuisErrno(erreur), true);
            return;
        }
        FConnecte = true;
        taille = sizeof(FLocale);
        getsockname(FHandle, reinterpret_cast<sockaddr*>(&FLocale), &taille);
        Surveiller();
        // The handler may send, close, or have the socket freed: nothing of it is used after.
        if (FEvenements.SurConnexion) {
            // Called through a copy, so a handler that sets new events does not destroy the
            // function being run.
            const auto evenement = FEvenements.SurConnexion;
            evenement(0);
        }
        return;
    }
    if ((AEvenements & EPOLLOUT) != 0) {
        Ecrire();
        // A failed write has already closed the socket and told the owner.
        if (FHandle < 0)
            return;
    }
    // Hang-ups and errors also go to the reader: its Recevoir call is what finds the end and sets
    // FFermeLecture.
    if ((AEvenements & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
        if (FEvenements.SurLecture) {
            const auto evenement = FEvenements.SurLecture;
            evenement();
        }
        // Whatever the reader left, a connection whose end was read is over.
        if (FHandle >= 0 && FFermeLecture)
            Terminer(0, false);
    }
}

} // namespace orv
