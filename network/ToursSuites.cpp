#include "network/ToursSuites.h"

#include "network/SuiteAppelService.h"

#include "platform/rtl/Exceptions.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace orv {

TToursSuites::TToursSuites(std::function<THorloge::time_point()> AMaintenant)
    : FMaintenant(AMaintenant ? std::move(AMaintenant) : [] { return THorloge::now(); })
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
    TBoucleSockets::Instance().AjouterRetenue(*this);
}

TToursSuites::~TToursSuites()
{
    TBoucleSockets::Instance().RetirerRetenue(*this);
    TBoucleSockets::Instance().Retirer(FCle);
    ::close(FMinuterie);
}

std::chrono::nanoseconds TToursSuites::DureeEcritures() const
{
    if (Borne.count() <= 0)
        return std::chrono::nanoseconds(0);
    // Before any turn was measured: a user's commit, notices and held frames cost the loop
    // about twice and a half his write.
    if (FEcritures.count() < 0)
        return Borne / 4;
    return std::min(FEcritures, Borne);
}

std::chrono::nanoseconds TToursSuites::DureeEcrituresPiece() const
{
    // A piece then is a turn come before its time: calls whose frames come together (their
    // decodings done in one pass, an administrator's many connections) would otherwise hold
    // the loop a whole bound each, back to back, the pause owed to the others unpaid.
    if (FEnCours || FPiece || FArmee)
        return std::chrono::nanoseconds(0);
    return DureeEcritures();
}

void TToursSuites::Ajuster(std::chrono::nanoseconds AEcritures, std::chrono::nanoseconds ACout)
{
    if (Borne.count() <= 0 || ACout.count() <= 0)
        return;
    // What follows the writes grows with them (a commit, a notice and its held frames a user):
    // the next writes get the share of the bound these took of their whole cost. Never less
    // than a quarter: what a commit costs whatever it holds would otherwise have the rest take
    // many times as many turns and as long.
    const double part = double(AEcritures.count()) / double(ACout.count());
    const auto ecritures = std::chrono::nanoseconds(int64_t(double(Borne.count()) * std::min(part, 1.0)));
    FEcritures = std::clamp(ecritures, Borne / 4, Borne);
}

void TToursSuites::Ajouter(uint64_t ACle, TTour ATour)
{
    std::deque<TTour>& tours = FParUtilisateur[ACle];
    if (tours.empty())
        FUtilisateurs.push_back(ACle);
    tours.push_back(std::move(ATour));
    ++FNombre;
    if (FEnCours && ACle == FCleEnCours)
        FSuiteAjoutee = true;
    // A turn running queues its next one: the pause is armed once it has been counted.
    if (!FEnCours && !FArmee)
        Armer(std::exchange(FDette, std::chrono::nanoseconds(0)));
}

void TToursSuites::AjouterApresPiece(uint64_t ACle, TTour ATour, THorloge::time_point ADebut,
                                     std::chrono::nanoseconds AEcritures)
{
    // A piece run inside a turn (a frame its end read again) is in that turn's measure.
    if (FEnCours) {
        Ajouter(ACle, std::move(ATour));
        return;
    }
    if (!FPiece) {
        FPiece = true;
        FDebutPiece = ADebut;
        FEcrituresPiece = AEcritures;
        // The pause under way goes on after the piece, with what was counted into it.
        FRestePause = std::exchange(FDette, std::chrono::nanoseconds(0));
        if (FArmee)
            FRestePause += std::max(FEcheance - FMaintenant(), THorloge::duration(0));
    } else {
        FDebutPiece = std::min(FDebutPiece, ADebut);
        FEcrituresPiece += AEcritures;
    }
    std::deque<TTour>& tours = FParUtilisateur[ACle];
    if (tours.empty())
        FUtilisateurs.push_back(ACle);
    tours.push_back(std::move(ATour));
    ++FNombre;
    // Its frame's handling (the commit's held frames resolved, its connection's frames read
    // again) ends before the loop's next pass: the piece is measured then.
    Armer(std::chrono::nanoseconds(0));
}

void TToursSuites::SuivreTicket(uint64_t ATicket, uint64_t ALiberes)
{
    FTickets.erase(FTickets.begin(), FTickets.upper_bound(ALiberes));
    if (ATicket > ALiberes)
        FTickets.insert(ATicket);
}

void TToursSuites::Compter(std::chrono::nanoseconds ADuree, uint64_t AFaits)
{
    // The frames of every ticket done went in this pass.
    FTickets.erase(FTickets.begin(), FTickets.upper_bound(AFaits));
    // During a turn or a piece, their own measure counts it already.
    if (!FEnCours && !FPiece && (FNombre != 0 || FArmee)) {
        FDette += ADuree;
        FComptee += ADuree;
    }
}

void TToursSuites::Armer(std::chrono::nanoseconds ADelai)
{
    ADelai = std::max(ADelai, std::chrono::nanoseconds(0));
    // A zero value would disarm the timer: due at once is due in a nanosecond.
    const int64_t ns = std::max<int64_t>(ADelai.count(), 1);
    itimerspec echeance{};
    echeance.it_value.tv_sec = time_t(ns / 1000000000);
    echeance.it_value.tv_nsec = long(ns % 1000000000);
    if (::timerfd_settime(FMinuterie, 0, &echeance, nullptr) != 0)
        throw EOSError(QStringLiteral("timerfd_settime"), errno);
    FArmee = true;
    FEcheance = FMaintenant() + ADelai;
    FDernierePause = ADelai;
}

bool TToursSuites::Retenue() const
{
    // A piece's measure is due at once already; a pause with no turn behind it holds nothing.
    return FArmee && !FEnCours && !FPiece && FNombre != 0 && FEcheance > FMaintenant();
}

void TToursSuites::Relacher()
{
    // Called from inside the main loop's wait, which nothing may raise through: a timer that
    // cannot be set again keeps the pause it had.
    itimerspec echeance{};
    echeance.it_value.tv_nsec = 1;
    if (::timerfd_settime(FMinuterie, 0, &echeance, nullptr) != 0)
        return;
    // What the pause still owed is forgiven: nobody was there to take it.
    FDette = std::chrono::nanoseconds(0);
    FEcheance = FMaintenant();
    ++FRelachees;
}

void TToursSuites::EvenementSocket(uint32_t /*AEvenements*/)
{
    uint64_t expirations = 0;
    while (::read(FMinuterie, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    FArmee = false;
    if (FPiece) {
        FPiece = false;
        const auto cout = std::chrono::nanoseconds(FMaintenant() - FDebutPiece);
        FDette += std::exchange(FRestePause, std::chrono::nanoseconds(0)) + cout;
        // Pieces given one step alone say nothing of the share their writes take.
        if (FEcrituresPiece.count() > 0)
            Ajuster(FEcrituresPiece, cout);
    }
    if (FEnCours || FUtilisateurs.empty())
        return;
    // Notices of the last turn sent during its pause, or a first piece: the pause goes on by as much.
    if (FDette.count() > 0) {
        Armer(std::exchange(FDette, std::chrono::nanoseconds(0)));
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
    const std::chrono::nanoseconds ecritures = DureeEcritures();
    const auto debut = FMaintenant();
    FEnCours = true;
    FCleEnCours = cle;
    FSuiteAjoutee = false;
    const TPorteeArretTour arret([] { return TBoucleSockets::Instance().AutresPrets(); });
    // Also when the turn raises: the others stay due.
    const auto apres = qScopeGuard([&] {
        FEnCours = false;
        ++FServis;
        const auto cout = std::chrono::nanoseconds(FMaintenant() - debut);
        FDette += cout;
        // Only a turn its bound cut short (it queued its rest) says what share its writes take:
        // a call's last users, or a connection gone with nothing written, cost far less than
        // the writes they were given, and would hand the next turn the whole bound.
        // Nor does one stopped early for the others.
        if (FSuiteAjoutee && !arret.Arrete())
            Ajuster(ecritures, cout);
        if (FNombre != 0 && !FArmee)
            Armer(std::exchange(FDette, std::chrono::nanoseconds(0)));
    });
    tour(ecritures);
}

} // namespace orv
