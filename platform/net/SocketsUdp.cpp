#include "platform/net/SocketsUdp.h"

#include "platform/net/CodesErreurSocket.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace orv {

namespace {

// The record of destinations, opened once at the first send when the variable names a file; -1
// when it does not (the usual case: a run that nobody checks pays one look at the variable).
int FichierDestinations()
{
    static const int fichier = [] {
        const char* chemin = std::getenv(VarEnvDestinationsUdp);
        if (chemin == nullptr || *chemin == '\0')
            return -1;
        return ::open(chemin, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    }();
    return fichier;
}

void NoterDestination(const sockaddr_in& ADestinataire)
{
    const int fichier = FichierDestinations();
    if (fichier < 0)
        return;
    char adresse[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &ADestinataire.sin_addr, adresse, sizeof(adresse)) == nullptr)
        return;
    char ligne[INET_ADDRSTRLEN + 8];
    const int taille = std::snprintf(ligne, sizeof(ligne), "%s:%u\n", adresse, unsigned(ntohs(ADestinataire.sin_port)));
    // One write per line on an append-only file: lines of several sockets never mix.
    if (taille > 0)
        (void)!::write(fichier, ligne, size_t(taille));
}

} // namespace

TSocketUdp::~TSocketUdp()
{
    // No handler runs for a socket that is going away: its owner is going too.
    FEvenements = {};
    Fermer();
}

void TSocketUdp::Ouvrir(uint32_t AAdresse, uint16_t APort)
{
    if (Actif())
        return;
    FDerniereErreur = 0;
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        FDerniereErreur = CodeWSADepuisErrno(errno);
        throw ESocketError(FDerniereErreur, QStringLiteral("socket"));
    }
    auto echec = [this, handle](const char* AOperation) {
        const int erreur = errno;
        ::close(handle);
        FDerniereErreur = CodeWSADepuisErrno(erreur);
        throw ESocketError(FDerniereErreur, QLatin1String(AOperation));
    };
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(APort);
    adresse.sin_addr.s_addr = AAdresse;
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&adresse), sizeof(adresse)) != 0)
        echec("bind");
    socklen_t taille = sizeof(adresse);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
        echec("getsockname");
    try {
        FCle = TBoucleSockets::Instance().Ajouter(handle, EPOLLIN, *this);
    } catch (...) {
        ::close(handle);
        throw;
    }
    FHandle = handle;
    FPort = ntohs(adresse.sin_port);
    FAdresse = adresse.sin_addr.s_addr;
}

void TSocketUdp::Fermer()
{
    if (FHandle < 0)
        return;
    TBoucleSockets::Instance().Retirer(FCle);
    ::close(FHandle);
    FHandle = -1;
    FPort = 0;
    FAdresse = 0;
}

void TSocketUdp::AutoriserDiffusion()
{
    const int un = 1;
    if (FHandle < 0 || setsockopt(FHandle, SOL_SOCKET, SO_BROADCAST, &un, sizeof(un)) != 0) {
        FDerniereErreur = CodeWSADepuisErrno(FHandle < 0 ? EBADF : errno);
        throw ESocketError(FDerniereErreur, QStringLiteral("setsockopt"));
    }
}

int TSocketUdp::RecevoirDe(void* ABuffer, int ATaille, sockaddr_in& AEmetteur)
{
    AEmetteur = sockaddr_in{};
    if (FHandle < 0 || ATaille <= 0)
        return -1;
    ssize_t recu;
    socklen_t taille;
    do {
        taille = sizeof(AEmetteur);
        recu = ::recvfrom(FHandle, ABuffer, size_t(ATaille), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&AEmetteur),
                          &taille);
    } while (recu < 0 && errno == EINTR);
    if (recu >= 0)
        return int(recu);
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return -1;
    FDerniereErreur = CodeWSADepuisErrno(errno);
    throw ESocketError(FDerniereErreur, QStringLiteral("recvfrom"));
}

int TSocketUdp::EnvoyerA(const void* ABuffer, int ATaille, const sockaddr_in& ADestinataire)
{
    if (FHandle < 0)
        return FDerniereErreur = CodeWSADepuisErrno(EBADF);
    NoterDestination(ADestinataire);
    ssize_t envoye;
    do
        envoye = ::sendto(FHandle, ABuffer, size_t(ATaille < 0 ? 0 : ATaille), MSG_DONTWAIT | MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&ADestinataire), sizeof(ADestinataire));
    while (envoye < 0 && errno == EINTR);
    if (envoye >= 0)
        return 0;
    return FDerniereErreur = CodeWSADepuisErrno(errno);
}

void TSocketUdp::EvenementSocket(uint32_t AEvenements)
{
    if ((AEvenements & EPOLLERR) != 0 && FHandle >= 0) {
        // Reading the pending error clears it, so a level-triggered watch does not fire again.
        int erreur = 0;
        socklen_t taille = sizeof(erreur);
        getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &erreur, &taille);
        if (erreur != 0) {
            FDerniereErreur = CodeWSADepuisErrno(erreur);
            if (FEvenements.SurErreur)
                FEvenements.SurErreur(FDerniereErreur);
        }
    }
    if ((AEvenements & EPOLLIN) == 0 || FHandle < 0)
        return;
    if (FEvenements.SurDonneesDisponibles) {
        FEvenements.SurDonneesDisponibles();
        return;
    }
    // Nobody reads: the datagrams go, or the level-triggered watch would wake the loop forever.
    char octet;
    sockaddr_in emetteur;
    try {
        while (RecevoirDe(&octet, 1, emetteur) >= 0) {
        }
    } catch (const ESocketError&) {
        // Reading the failure consumed it, and it is kept as the last error: with nobody
        // listening there is nobody else to tell.
        return;
    }
}

} // namespace orv
