/*
 * Answers the network layer's questions to the system through C library calls and files under /etc
 * and /proc. Most functions stand alone; the search for the program behind a port chains two
 * steps, from port to socket inode in the /proc/net tables, then from inode to process through the
 * descriptor links. Addresses stay in network byte order throughout, while ports are handed back
 * in host order. Except for the host name, which throws, a failed call shows as an empty or
 * substitute value.
 */
#include "platform/net/ReseauSysteme.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/MessageSysteme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>

namespace orv {

uint32_t InetAddr(const QByteArray& ATexte)
{
    // The copy guarantees the terminating zero the C call reads up to.
    const QByteArray texte(ATexte.constData(), ATexte.size());
    return uint32_t(::inet_addr(texte.constData()));
}

QString InetNtoa(uint32_t AAdresse)
{
    // A connection's address is written out at each step of its handshake (black list, event
    // journal): the last one's text is kept per thread and shared.
    thread_local uint32_t derniere = 0;
    thread_local QString derniereTexte;
    if (!derniereTexte.isNull() && derniere == AAdresse)
        return derniereTexte;
    in_addr adresse{};
    adresse.s_addr = AAdresse;
    std::array<char, INET_ADDRSTRLEN> texte{};
    ::inet_ntop(AF_INET, &adresse, texte.data(), socklen_t(texte.size()));
    derniereTexte = QString::fromLatin1(texte.data());
    derniere = AAdresse;
    return derniereTexte;
}

QString NomMachineSysteme()
{
    // 256 bytes as the older interface had it; the name the kernel keeps is shorter.
    std::array<char, 256> nom{};
    // One byte less than the array is offered, so the last one stays zero and the text is
    // terminated even if the name was cut.
    if (::gethostname(nom.data(), nom.size() - 1) != 0) {
        // Saved at once, since building the message may itself change errno.
        const int code = errno;
        throw EOSError(SysErrorMessage(code), code);
    }
    return QString::fromLocal8Bit(nom.data());
}

QString DomaineMachineSysteme()
{
    QFile fichier(QStringLiteral("/etc/resolv.conf"));
    if (!fichier.open(QIODevice::ReadOnly))
        return QString();
    QString recherche;
    // A resolver file is a few lines; the bound keeps an odd file from being read whole.
    for (int ligne = 0; ligne < 1000 && !fichier.atEnd(); ++ligne) {
        // simplified() turns tabs and runs of blanks into single spaces, so the split yields clean
        // words.
        const QList<QByteArray> mots = fichier.readLine(4096).simplified().split(' ');
        if (mots.size() < 2)
            continue;
        // "domain" wins wherever it stands, even after a "search" line; that is why a search entry
        // is only remembered while the reading goes on.
        if (mots[0] == "domain")
            return QString::fromLatin1(mots[1]);
        if (mots[0] == "search" && recherche.isEmpty())
            recherche = QString::fromLatin1(mots[1]);
    }
    return recherche;
}

std::optional<uint16_t> PortDeService(const QByteArray& ANom, const QByteArray& AProtocole)
{
    // Copied for the same reason as in InetAddr: a QByteArray laid over raw data need not end in a
    // zero.
    const QByteArray nom(ANom.constData(), ANom.size());
    const QByteArray protocole(AProtocole.constData(), AProtocole.size());
    servent entree{};
    servent* trouvee = nullptr;
    std::array<char, 4096> tampon{};
    // An unknown service can come back as 0 with a null result, so both are tested. The strings of
    // the entry lie in tampon, which must outlive its use.
    if (::getservbyname_r(nom.constData(), protocole.constData(), &entree, tampon.data(), tampon.size(), &trouvee) !=
            0 ||
        trouvee == nullptr)
        return std::nullopt;
    // s_port holds the port in network order: 80 reads as 0x5000 on a little-endian machine until
    // ntohs turns it back.
    return ntohs(uint16_t(trouvee->s_port));
}

std::vector<uint32_t> AdressesIPv4Locales()
{
    std::vector<uint32_t> adresses;
    ifaddrs* liste = nullptr;
    // A failure gives an empty list, which the caller cannot tell from a machine with no interface
    // up.
    if (::getifaddrs(&liste) != 0)
        return adresses;
    for (ifaddrs* i = liste; i != nullptr; i = i->ifa_next) {
        // An interface may be listed without an address, so the pointer is tested before its
        // family is read.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        adresses.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    }
    ::freeifaddrs(liste);
    return adresses;
}

namespace {

// The inode of the first row of a /proc/net table whose local port is APort; 0 when none.
uint64_t InodeSurPort(const QString& ATable, uint16_t APort)
{
    QFile fichier(ATable);
    if (!fichier.open(QIODevice::ReadOnly))
        return 0;
    fichier.readLine(4096); // the column titles
    while (!fichier.atEnd()) {
        const QList<QByteArray> champs = fichier.readLine(4096).simplified().split(' ');
        // sl, local address, remote address, state, queues, timer, retransmits, uid, timeout, inode
        if (champs.size() < 10)
            continue;
        const QByteArray& local = champs[1];
        // The port follows the last colon, in hexadecimal: "0100007F:1F90" gives 0x1F90, port
        // 8080.
        const qsizetype deuxPoints = local.lastIndexOf(':');
        if (deuxPoints < 0)
            continue;
        bool ok = false;
        const uint32_t port = local.mid(deuxPoints + 1).toUInt(&ok, 16);
        if (!ok || port != APort)
            continue;
        return champs[9].toULongLong(&ok);
    }
    return 0;
}

std::optional<QString> ProgrammeDeSocket(uint64_t AInode)
{
    // The text the kernel gives as the target of a socket's descriptor link, such as
    // "socket:[12345]".
    const QString cible = QStringLiteral("socket:[%1]").arg(AInode);
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numerique = false;
        // Only the directories of /proc with a number for a name are processes.
        pid.toUInt(&numerique);
        if (!numerique)
            continue;
        const QDir descripteurs(QStringLiteral("/proc/%1/fd").arg(pid));
        // The System filter is what lets sockets be listed. A directory that may not be read gives
        // an empty list, so that process is simply passed over.
        for (const QString& fd : descripteurs.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QByteArray lien = QFile::encodeName(descripteurs.filePath(fd));
            std::array<char, 64> contenu{};
            // readlink writes no terminating zero, hence the comparison over n characters. The
            // longest target sought is 29 characters (a 20-digit inode and 9 around it), so a link
            // cut at 63 cannot match by mistake.
            const ssize_t n = ::readlink(lien.constData(), contenu.data(), contenu.size() - 1);
            if (n <= 0 || QLatin1StringView(contenu.data(), n) != cible)
                continue;
            // The kernel adds " (deleted)" to the link once the executable was removed or replaced
            // while running; it is taken off below.
            QString programme = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
            programme.remove(QStringLiteral(" (deleted)"));
            // comm is only the fallback, because the kernel cuts that name to 15 characters.
            if (programme.isEmpty()) {
                QFile nom(QStringLiteral("/proc/%1/comm").arg(pid));
                if (nom.open(QIODevice::ReadOnly))
                    programme = QString::fromLocal8Bit(nom.readLine(64).trimmed());
            }
            if (programme.isEmpty())
                return std::nullopt;
            return programme;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> ProgrammeSurPort(TypeProtocolePort AProtocole, uint16_t APort)
{
    const QString genre = AProtocole == TypeProtocolePort::Tcp ? QStringLiteral("tcp") : QStringLiteral("udp");
    uint64_t inode = InodeSurPort(QStringLiteral("/proc/net/") + genre, APort);
    // Inode 0 means that no row was found, and sends the search on to the IPv6 table, "tcp6" or
    // "udp6".
    if (inode == 0)
        inode = InodeSurPort(QStringLiteral("/proc/net/") + genre + QStringLiteral("6"), APort);
    if (inode == 0)
        return std::nullopt;
    return ProgrammeDeSocket(inode);
}

int LimiteDescripteursProcessus()
{
    rlimit limite{};
    // Failure, no limit and very large limits all answer 1073741824, which keeps the conversion to
    // int below within range.
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY || limite.rlim_cur > 1u << 30)
        return 1 << 30;
    return int(limite.rlim_cur);
}

std::optional<TypeLimiteDescripteursRelevee> LeverLimiteDescripteursProcessus()
{
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0)
        return std::nullopt;
    rlim_t cible = limite.rlim_max;
    // An unlimited hard limit is still bounded by the system's own for one process.
    QFile maximum(QStringLiteral("/proc/sys/fs/nr_open"));
    if (maximum.open(QIODevice::ReadOnly)) {
        bool lu = false;
        const qulonglong systeme = maximum.readAll().trimmed().toULongLong(&lu);
        // With an unlimited hard limit and nr_open at 1048576, the target becomes 1048576; a hard
        // limit of 4096 stays 4096. If the file cannot be read, the hard limit alone decides.
        if (lu && systeme > 0 && (cible == RLIM_INFINITY || cible > systeme))
            cible = rlim_t(systeme);
    }
    if (cible == RLIM_INFINITY || cible > 1u << 30)
        cible = 1u << 30;
    if (limite.rlim_cur != RLIM_INFINITY && limite.rlim_cur >= cible)
        return std::nullopt;
    const int avant = LimiteDescripteursProcessus();
    // The copy keeps rlim_max as it was: an unprivileged process could not raise a lowered hard
    // limit again.
    rlimit levee = limite;
    levee.rlim_cur = cible;
    if (setrlimit(RLIMIT_NOFILE, &levee) != 0)
        return std::nullopt;
    // The limit is read again, so Apres is what the system now holds rather than what was asked.
    return TypeLimiteDescripteursRelevee{avant, LimiteDescripteursProcessus()};
}

} // namespace orv
