#include "platform/net/BoucleSockets.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv {

namespace {

[[noreturn]] void LeverErreurEpoll(const char* AOperation)
{
    const int erreur = errno;
    throw EOSError(
        QStringLiteral("%1 : %2").arg(QLatin1String(AOperation), QString::fromLocal8Bit(std::strerror(erreur))),
        erreur);
}

// Events handed per pass: the rest stay ready and wake the loop again, so a busy socket set
// never keeps the loop from its timers.
constexpr int EvenementsParPassage = 256;

} // namespace

TBoucleSockets& TBoucleSockets::Instance()
{
    static TBoucleSockets boucle;
    return boucle;
}

TBoucleSockets::TBoucleSockets()
{
    FEpoll = epoll_create1(EPOLL_CLOEXEC);
    if (FEpoll < 0)
        LeverErreurEpoll("epoll_create1");
}

TBoucleSockets::~TBoucleSockets()
{
    delete FNotificateur.data();
    if (FEpoll >= 0)
        ::close(FEpoll);
}

void TBoucleSockets::CreerNotificateur()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (FNotificateur || application == nullptr || QThread::currentThread() != application->thread())
        return;
    FNotificateur = new QSocketNotifier(FEpoll, QSocketNotifier::Read, application);
    QObject::connect(FNotificateur.data(), &QSocketNotifier::activated, FNotificateur.data(), [this] { Traiter(0); });
}

uint64_t TBoucleSockets::Ajouter(int AHandle, uint32_t AEvenements, IAbonneBoucleSockets& AAbonne)
{
    CreerNotificateur();
    const uint64_t cle = FProchaineCle++;
    epoll_event evenement{};
    evenement.events = AEvenements;
    evenement.data.u64 = cle;
    if (epoll_ctl(FEpoll, EPOLL_CTL_ADD, AHandle, &evenement) != 0)
        LeverErreurEpoll("epoll_ctl");
    FAbonnes.emplace(cle, TypeAbonne{AHandle, &AAbonne});
    return cle;
}

void TBoucleSockets::Modifier(uint64_t ACle, uint32_t AEvenements)
{
    const auto trouve = FAbonnes.find(ACle);
    if (trouve == FAbonnes.end())
        return;
    epoll_event evenement{};
    evenement.events = AEvenements;
    evenement.data.u64 = ACle;
    if (epoll_ctl(FEpoll, EPOLL_CTL_MOD, trouve->second.Handle, &evenement) != 0)
        LeverErreurEpoll("epoll_ctl");
}

void TBoucleSockets::Retirer(uint64_t ACle)
{
    const auto trouve = FAbonnes.find(ACle);
    if (trouve == FAbonnes.end())
        return;
    // The descriptor is still open here, so the kernel's watch goes with it and no later
    // descriptor of the same number inherits it. A failure leaves nothing to undo.
    epoll_ctl(FEpoll, EPOLL_CTL_DEL, trouve->second.Handle, nullptr);
    FAbonnes.erase(trouve);
}

int TBoucleSockets::Traiter(int ADelaiMs)
{
    epoll_event evenements[EvenementsParPassage];
    int nombre;
    do
        nombre = epoll_wait(FEpoll, evenements, EvenementsParPassage, ADelaiMs);
    while (nombre < 0 && errno == EINTR);
    if (nombre < 0)
        LeverErreurEpoll("epoll_wait");
    int remis = 0;
    for (int i = 0; i < nombre; ++i) {
        // Looked up each time: an earlier handler of this pass may have closed this socket. The
        // key is copied out: epoll_event is packed, and its 64-bit field is not aligned.
        const uint64_t cle = evenements[i].data.u64;
        const auto trouve = FAbonnes.find(cle);
        if (trouve == FAbonnes.end())
            continue;
        ++remis;
        trouve->second.Abonne->EvenementSocket(evenements[i].events);
    }
    return remis;
}

} // namespace orv
