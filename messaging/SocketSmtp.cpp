/*
 * Opens a non-blocking TCP connection, exchanges raw bytes over it and names the local end for
 * EHLO. Ouvrir only starts the connection; AttendreConnexion must then report 1 before Envoyer and
 * Recevoir have a peer to talk to. FHandle is the sole state the methods share: -1 means closed,
 * and Fermer brings it back there. Since the socket never blocks, waiting is done in poll, and a
 * wait cut short by a signal counts as nothing yet, not as a failure.
 */
#include "messaging/SocketSmtp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace orv {

TSocketSmtp::~TSocketSmtp()
{
    Fermer();
}

int TSocketSmtp::Ouvrir(const QString& AHote, uint16_t APort)
{
    // An object can be reopened: the previous descriptor is closed first, or overwriting FHandle
    // would leak it.
    Fermer();
    addrinfo indices{};
    indices.ai_family = AF_UNSPEC;
    indices.ai_socktype = SOCK_STREAM;
    indices.ai_flags = AI_NUMERICSERV;
    addrinfo* adresses = nullptr;
    const QByteArray hote = AHote.toUtf8();
    const QByteArray port = QByteArray::number(APort);
    // A name that does not resolve is said so, not taken for an unreachable host.
    if (const int code = ::getaddrinfo(hote.constData(), port.constData(), &indices, &adresses); code != 0)
        return code < 0 ? code : EAI_FAIL;
    if (!adresses)
        return EAI_NONAME;
    int erreur = EHOSTUNREACH;
    for (addrinfo* a = adresses; a; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            erreur = errno;
            continue;
        }
        // A non-blocking connect normally ends with EINPROGRESS, which counts as started. The loop
        // stops at that address, and a later refusal shows only in AttendreConnexion; the next
        // address is tried only when socket or connect fails at once.
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            FHandle = s;
            erreur = 0;
            break;
        }
        // Saved before close, which may change errno.
        erreur = errno;
        ::close(s);
    }
    ::freeaddrinfo(adresses);
    return erreur;
}

int TSocketSmtp::AttendreConnexion(int AAttenteMs)
{
    pollfd p{FHandle, POLLOUT, 0};
    const int n = ::poll(&p, 1, AAttenteMs);
    if (n < 0)
        return errno == EINTR ? 0 : -errno;
    if (n == 0)
        return 0;
    // POLLOUT also wakes for a failed connection, so writability proves nothing; SO_ERROR holds
    // the outcome. A refused connection gives -ECONNREFUSED, a made one 1.
    int erreur = 0;
    socklen_t taille = sizeof(erreur);
    ::getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &erreur, &taille);
    return erreur == 0 ? 1 : -erreur;
}

int TSocketSmtp::Recevoir(char* ABuffer, int ATaille, int AAttenteMs)
{
    if (FHandle < 0)
        return -1;
    pollfd p{FHandle, POLLIN, 0};
    const int n = ::poll(&p, 1, AAttenteMs);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    if (n == 0)
        return 0;
    const ssize_t lu = ::recv(FHandle, ABuffer, size_t(ATaille), 0);
    if (lu > 0)
        return int(lu);
    // Readiness can be gone by the time recv runs, so EAGAIN is no loss of connection. A recv of 0
    // is the peer's orderly close and falls through to -1.
    if (lu < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    return -1;
}

bool TSocketSmtp::DonneesEnAttente()
{
    // A peer's close leaves no bytes to count, so this answers false where AttendreLecture answers
    // true.
    int n = 0;
    return FHandle >= 0 && ::ioctl(FHandle, FIONREAD, &n) == 0 && n > 0;
}

bool TSocketSmtp::AttendreLecture(int AAttenteMs)
{
    if (FHandle < 0)
        return false;
    pollfd p{FHandle, POLLIN, 0};
    return ::poll(&p, 1, AAttenteMs) > 0;
}

bool TSocketSmtp::Envoyer(const QByteArray& AOctets, int AAttenteMs)
{
    qsizetype envoye = 0;
    while (envoye < AOctets.size()) {
        if (FHandle < 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process. A partial send moves envoye on, and the loop sends the rest.
        const ssize_t n = ::send(FHandle, AOctets.constData() + envoye, size_t(AOctets.size() - envoye), MSG_NOSIGNAL);
        if (n > 0) {
            envoye += n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The time-out restarts at each stall: it bounds the peer's silence, not the whole
            // send.
            pollfd p{FHandle, POLLOUT, 0};
            if (::poll(&p, 1, AAttenteMs) == 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

void TSocketSmtp::Fermer()
{
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
}

QString TSocketSmtp::NomHoteLocal() const
{
    // EHLO wants the fully qualified name, or else the address literal of our end. The name is
    // looked up once: a slow resolver would otherwise delay every session.
    static const QString nomComplet = [] {
        char nom[256] = {};
        if (::gethostname(nom, sizeof(nom) - 1) != 0 || !nom[0])
            return QString();
        if (std::strchr(nom, '.'))
            return QString::fromLatin1(nom);
        addrinfo indices{};
        indices.ai_flags = AI_CANONNAME;
        addrinfo* adresses = nullptr;
        QString canonique;
        if (::getaddrinfo(nom, nullptr, &indices, &adresses) == 0 && adresses) {
            if (adresses->ai_canonname)
                canonique = QString::fromLatin1(adresses->ai_canonname);
            ::freeaddrinfo(adresses);
        }
        // Only a name with an inner dot passes: "poste.exemple.fr" is kept, "poste" and "poste."
        // give an empty string and so the address literal below.
        return canonique.contains(u'.') && !canonique.startsWith(u'.') && !canonique.endsWith(u'.') ? canonique
                                                                                                   : QString();
    }();
    if (!nomComplet.isEmpty())
        return nomComplet;
    sockaddr_storage adresse{};
    socklen_t taille = sizeof(adresse);
    char texte[INET6_ADDRSTRLEN] = {};
    if (FHandle >= 0 && ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&adresse), &taille) == 0) {
        if (adresse.ss_family == AF_INET &&
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&adresse)->sin_addr, texte, sizeof(texte)))
            return u'[' + QString::fromLatin1(texte) + u']';
        if (adresse.ss_family == AF_INET6 &&
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&adresse)->sin6_addr, texte, sizeof(texte)))
            return QStringLiteral("[IPv6:") + QString::fromLatin1(texte) + u']';
    }
    return QStringLiteral("[127.0.0.1]");
}

} // namespace orv
