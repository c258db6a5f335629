#include "network/LecturesHorsBoucle.h"

#include "platform/rtl/Exceptions.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace orv {

namespace {

// What one receive asks for, and how many the reader makes on one socket before it looks at
// the others.
constexpr uint64_t TailleMorceau = 1024 * 1024;
constexpr int MorceauxParTour = 4;

int64_t MaintenantMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TLecturesHorsBoucle::TLecturesHorsBoucle()
{
    FEveil = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FEveil < 0)
        throw EOSError(QStringLiteral("eventfd"), errno);
    FReveil = std::make_unique<TReveilBoucle>([this] { ExecuterSuites(); });
    FThread = std::thread([this] { Boucle(); });
}

TLecturesHorsBoucle::~TLecturesHorsBoucle()
{
    {
        const std::lock_guard verrou(FVerrou);
        FArret = true;
    }
    const uint64_t un = 1;
    while (::write(FEveil, &un, sizeof un) < 0 && errno == EINTR) {
    }
    FThread.join();
    for (auto* liste : {&FNouvelles, &FFinies})
        for (TypeTache& tache : *liste)
            if (tache.Lecture->Descripteur >= 0)
                ::close(std::exchange(tache.Lecture->Descripteur, -1));
    FReveil.reset();
    ::close(FEveil);
}

void TLecturesHorsBoucle::Lire(std::shared_ptr<TypeLecture> ALecture, TSuite ASuite)
{
    {
        const std::lock_guard verrou(FVerrou);
        FNouvelles.push_back({std::move(ALecture), std::move(ASuite), 0});
    }
    ++FEnCours;
    const uint64_t un = 1;
    while (::write(FEveil, &un, sizeof un) < 0 && errno == EINTR) {
    }
}

void TLecturesHorsBoucle::Abandonner(TypeLecture& ALecture)
{
    ALecture.Abandonnee = true;
    const uint64_t un = 1;
    while (::write(FEveil, &un, sizeof un) < 0 && errno == EINTR) {
    }
}

bool TLecturesHorsBoucle::Avancer(TypeLecture& ALecture, int64_t& ADerniereProgression)
{
    for (int i = 0; i < MorceauxParTour && ALecture.Recus < ALecture.Taille; ++i) {
        const size_t demande = size_t(std::min(TailleMorceau, ALecture.Taille - ALecture.Recus));
        const ssize_t n = ::recv(ALecture.Descripteur, ALecture.Bloc + ALecture.Recus, demande, MSG_DONTWAIT);
        if (n > 0) {
            ALecture.Recus += uint64_t(n);
            FOctetsRecus += uint64_t(n);
            ADerniereProgression = MaintenantMs();
            if (size_t(n) < demande)
                break;
            continue;
        }
        if (n == 0) {
            ALecture.FinPair = true;
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        ALecture.Erreur = errno;
        return true;
    }
    ALecture.Complete = ALecture.Recus == ALecture.Taille;
    return ALecture.Complete;
}

void TLecturesHorsBoucle::Boucle()
{
    std::vector<TypeTache> actives;
    std::vector<pollfd> attente;
    for (;;) {
        {
            const std::lock_guard verrou(FVerrou);
            if (FArret) {
                for (TypeTache& tache : actives)
                    FFinies.push_back(std::move(tache));
                return;
            }
            for (TypeTache& tache : FNouvelles) {
                TypeLecture& lecture = *tache.Lecture;
                const uint64_t debut = std::min(lecture.Debut.Taille(), lecture.Taille);
                if (debut > 0)
                    lecture.Debut.Copier(lecture.Bloc);
                lecture.Debut = TOctetsDetaches();
                lecture.Recus = debut;
                tache.DerniereProgression = MaintenantMs();
                actives.push_back(std::move(tache));
            }
            FNouvelles.clear();
        }
        std::vector<TypeTache> finies;
        const int64_t maintenant = MaintenantMs();
        int delai = -1;
        attente.assign(1, pollfd{FEveil, POLLIN, 0});
        for (auto tache = actives.begin(); tache != actives.end();) {
            TypeLecture& lecture = *tache->Lecture;
            const int64_t reste = lecture.DelaiProgressionMs > 0
                                      ? tache->DerniereProgression + lecture.DelaiProgressionMs - maintenant
                                      : INT64_MAX;
            if (lecture.Recus >= lecture.Taille || reste <= 0 || lecture.Abandonnee) {
                lecture.Complete = lecture.Recus >= lecture.Taille;
                lecture.SansProgres = !lecture.Complete && !lecture.Abandonnee;
                finies.push_back(std::move(*tache));
                tache = actives.erase(tache);
                continue;
            }
            if (reste != INT64_MAX)
                delai = delai < 0 ? int(std::min<int64_t>(reste, INT32_MAX)) : std::min(delai, int(reste));
            attente.push_back(pollfd{lecture.Descripteur, POLLIN, 0});
            ++tache;
        }
        if (finies.empty()) {
            while (::poll(attente.data(), attente.size(), delai) < 0 && errno == EINTR) {
            }
            if ((attente[0].revents & POLLIN) != 0) {
                uint64_t compte = 0;
                while (::read(FEveil, &compte, sizeof compte) < 0 && errno == EINTR) {
                }
            }
            // The sockets in the order they were watched: actives[i] is attente[i + 1].
            for (size_t i = 0; i < actives.size();) {
                if (attente[i + 1].revents == 0 ||
                    !Avancer(*actives[i].Lecture, actives[i].DerniereProgression)) {
                    ++i;
                    continue;
                }
                finies.push_back(std::move(actives[i]));
                actives.erase(actives.begin() + std::ptrdiff_t(i));
                attente.erase(attente.begin() + std::ptrdiff_t(i) + 1);
            }
        }
        if (finies.empty())
            continue;
        for (TypeTache& tache : finies)
            ::close(std::exchange(tache.Lecture->Descripteur, -1));
        const std::lock_guard verrou(FVerrou);
        const bool premier = FFinies.empty();
        for (TypeTache& tache : finies)
            FFinies.push_back(std::move(tache));
        if (premier)
            FReveil->Signaler();
    }
}

int TLecturesHorsBoucle::ExecuterSuites()
{
    std::vector<TypeTache> finies;
    {
        const std::lock_guard verrou(FVerrou);
        FReveil->Vider();
        finies.swap(FFinies);
    }
    int executees = 0;
    for (size_t i = 0; i < finies.size(); ++i) {
        --FEnCours;
        ++executees;
        try {
            if (finies[i].Suite)
                finies[i].Suite(*finies[i].Lecture);
        } catch (...) {
            // The sequels not run yet go back first, so that none is lost to the exception.
            const std::lock_guard verrou(FVerrou);
            const bool vide = FFinies.empty();
            FFinies.insert(FFinies.begin(), std::make_move_iterator(finies.begin() + std::ptrdiff_t(i) + 1),
                           std::make_move_iterator(finies.end()));
            if (vide && !FFinies.empty())
                FReveil->Signaler();
            throw;
        }
    }
    return executees;
}

} // namespace orv
