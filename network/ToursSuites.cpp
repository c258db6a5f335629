#include "network/ToursSuites.h"

#include "platform/rtl/Exceptions.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QScopeGuard>

#include <cerrno>
#include <utility>

namespace orv {

TToursSuites::TToursSuites()
{
    FMinuterie = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (FMinuterie < 0)
        throw EOSError(QStringLiteral("timerfd_create"), errno);
    try {
        FCle = TBoucleSockets::Instance().Ajouter(FMinuterie, EPOLLIN, *this);
    } catch (...) {
        ::close(FMinuterie);
        throw;
    }
}

TToursSuites::~TToursSuites()
{
    TBoucleSockets::Instance().Retirer(FCle);
    ::close(FMinuterie);
}

void TToursSuites::Ajouter(uint64_t ACle, TTour ATour)
{
    std::deque<TTour>& tours = FParUtilisateur[ACle];
    if (tours.empty())
        FUtilisateurs.push_back(ACle);
    tours.push_back(std::move(ATour));
    ++FNombre;
    // A turn running queues its next one: the pause is armed once it has been counted.
    if (!FEnCours && !FArmee)
        Armer(FDette);
}

void TToursSuites::Compter(std::chrono::nanoseconds ADuree)
{
    // During a turn, the turn's own measure counts it already.
    if (!FEnCours && (FNombre != 0 || FArmee))
        FDette += ADuree;
}

void TToursSuites::Armer(std::chrono::nanoseconds ADelai)
{
    FDette = std::chrono::nanoseconds(0);
    // A zero value would disarm the timer: due at once is due in a nanosecond.
    const int64_t ns = std::max<int64_t>(ADelai.count(), 1);
    itimerspec echeance{};
    echeance.it_value.tv_sec = time_t(ns / 1000000000);
    echeance.it_value.tv_nsec = long(ns % 1000000000);
    if (::timerfd_settime(FMinuterie, 0, &echeance, nullptr) != 0)
        throw EOSError(QStringLiteral("timerfd_settime"), errno);
    FArmee = true;
}

void TToursSuites::EvenementSocket(uint32_t /*AEvenements*/)
{
    uint64_t expirations = 0;
    while (::read(FMinuterie, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    FArmee = false;
    if (FEnCours || FUtilisateurs.empty())
        return;
    // Notices of the last turn sent during its pause: the pause goes on by as much.
    if (FDette.count() > 0) {
        Armer(FDette);
        return;
    }
    const uint64_t cle = FUtilisateurs.front();
    FUtilisateurs.pop_front();
    auto tours = FParUtilisateur.find(cle);
    TTour tour = std::move(tours->second.front());
    tours->second.pop_front();
    --FNombre;
    if (tours->second.empty())
        FParUtilisateur.erase(tours);
    else
        FUtilisateurs.push_back(cle);
    const auto debut = std::chrono::steady_clock::now();
    FEnCours = true;
    // Also when the turn raises: the others stay due.
    const auto apres = qScopeGuard([&] {
        FEnCours = false;
        ++FServis;
        FDette += std::chrono::steady_clock::now() - debut;
        if (FNombre != 0 && !FArmee)
            Armer(FDette);
    });
    tour();
}

} // namespace orv
