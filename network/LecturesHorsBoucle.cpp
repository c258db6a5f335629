#include "network/LecturesHorsBoucle.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Threads.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace orv {

namespace {

// What one receive asks for, and how many the reader makes on one socket before it looks at
// the others.
constexpr uint64_t TailleMorceau = 1024 * 1024;
constexpr int MorceauxParTour = 4;

// The pages of [ADebut, ADebut + ATaille) made by this thread's own writes, before the system
// writes there. A page the system's copy meets unmade is made inside the receive, under the
// process's memory map lock, which the receive holds while it clears a huge page (compacting
// memory for it first, at times): the reader, below the loop's priority, was preempted there, and
// the loop's own allocations, which take that lock to change the map, waited for it. A page made
// by a thread's own write locks only its own mapping. What is written here is overwritten by the
// receive, or never read (bytes past those received).
void FairePages(uint8_t* ADebut, size_t ATaille)
{
    constexpr size_t Page = 4096;
    if (ATaille == 0)
        return;
    volatile uint8_t* const debut = ADebut;
    for (size_t decalage = 0; decalage < ATaille; decalage += Page)
        debut[decalage] = 0;
    debut[ATaille - 1] = 0;
}

int64_t MaintenantMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TLecturesHorsBoucle::TLecturesHorsBoucle(TPrendrePlace APrendrePlace, TPlaceAuDela APlaceAuDela)
    : FPrendrePlace(std::move(APrendrePlace)), FPlaceAuDela(std::move(APlaceAuDela))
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
    Reveiller();
}

void TLecturesHorsBoucle::Fermer(TypeLecture& ALecture)
{
    ALecture.Fermee = true;
    Reveiller();
}

void TLecturesHorsBoucle::DecodageTermine()
{
    --FEnDecodage;
    Reveiller();
}

void TLecturesHorsBoucle::Reveiller()
{
    const uint64_t un = 1;
    while (::write(FEveil, &un, sizeof un) < 0 && errno == EINTR) {
    }
}

bool TLecturesHorsBoucle::PrendrePlace(TypeTache& ATache, bool AEnAttente)
{
    TypeLecture& lecture = *ATache.Lecture;
    int enFile = 0;
    if (::ioctl(lecture.Descripteur, FIONREAD, &enFile) < 0) {
        lecture.Erreur = errno;
        return false;
    }
    if (enFile <= 0) {
        // Readable with nothing queued: its peer has closed, or failed.
        uint8_t octet = 0;
        const ssize_t n = ::recv(lecture.Descripteur, &octet, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0)
            lecture.FinPair = true;
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            lecture.Erreur = errno;
        if (n <= 0)
            return false;
        enFile = 1;
    }
    const uint64_t pas = std::min({uint64_t(enFile), PasPlace, lecture.Taille - lecture.Accorde});
    if (!FPrendrePlace(pas, FPrioritaire == &lecture)) {
        ATache.AttendPlace = true;
        return false;
    }
    lecture.Accorde += pas;
    // Its silence while it had no room was the budget's, not its peer's.
    if (std::exchange(ATache.AttendPlace, false) || AEnAttente)
        ATache.DerniereProgression = MaintenantMs();
    return true;
}

bool TLecturesHorsBoucle::Avancer(TypeTache& ATache)
{
    TypeLecture& lecture = *ATache.Lecture;
    for (int i = 0; i < MorceauxParTour && lecture.Recus < lecture.Taille; ++i) {
        // Never past the room it holds: what it has no room for stays with the system.
        if (FPrendrePlace && lecture.Recus >= lecture.Accorde && !PrendrePlace(ATache, false))
            return lecture.FinPair || lecture.Erreur != 0;
        const uint64_t limite = FPrendrePlace ? lecture.Accorde : lecture.Taille;
        const size_t demande = size_t(std::min(TailleMorceau, limite - lecture.Recus));
        FairePages(lecture.Bloc + lecture.Recus, demande);
        const ssize_t n = ::recv(lecture.Descripteur, lecture.Bloc + lecture.Recus, demande, MSG_DONTWAIT);
        if (n > 0) {
            lecture.Recus += uint64_t(n);
            FOctetsRecus += uint64_t(n);
            ATache.DerniereProgression = MaintenantMs();
            if (size_t(n) < demande)
                break;
            continue;
        }
        if (n == 0) {
            lecture.FinPair = true;
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        lecture.Erreur = errno;
        return true;
    }
    lecture.Complete = lecture.Recus == lecture.Taille;
    return lecture.Complete;
}

void TLecturesHorsBoucle::DonnerPlace(std::vector<TypeTache>& AActives)
{
    if (!FPrendrePlace)
        return;
    // The read that goes beyond the budget and then sends nothing while others wait for room
    // would hold them all for its whole progress delay, and again with each frame it starts
    // that way: it loses its turn, for good, and keeps what it took.
    const int64_t maintenant = MaintenantMs();
    if (FPrioritaire != nullptr && FEnAttenteDePlace > 0)
        for (TypeTache& tache : AActives)
            if (tache.Lecture.get() == FPrioritaire && !tache.AttendPlace &&
                maintenant - std::max(tache.DerniereProgression, FAttenteDepuis) >= SilencePrioritaireMs) {
                tache.TourPerdu = true;
                FPrioritaire = nullptr;
            }
    size_t enAttente = 0;
    TypeTache* choisie = nullptr;
    // Only a read whose whole rest fits beyond the budget may go there: one that took the room left
    // and waited for more would leave none for the last bytes of one that lost its turn holding
    // room there, and each would wait on the other for good.
    const uint64_t auDela = FPlaceAuDela && FPrioritaire == nullptr ? FPlaceAuDela() : UINT64_MAX;
    const auto avant = [](const TypeTache& A, const TypeTache& B) {
        if (A.TourPerdu != B.TourPerdu)
            return !A.TourPerdu;
        return A.Lecture->Taille - A.Lecture->Recus < B.Lecture->Taille - B.Lecture->Recus;
    };
    for (TypeTache& tache : AActives) {
        if (!tache.AttendPlace || PrendrePlace(tache, true))
            continue;
        if (!tache.AttendPlace || tache.Lecture->FinPair || tache.Lecture->Erreur != 0)
            continue;
        ++enAttente;
        if (tache.Lecture->Taille - tache.Lecture->Accorde > auDela)
            continue;
        if (choisie == nullptr || avant(tache, *choisie))
            choisie = &tache;
    }
    // Room is short, and what the reads hold may only come back once one of them ends: the one
    // nearest its end goes on, alone, beyond the budget (each waiting read has bytes ready: a
    // peer that sends nothing holds nobody back), once the last one to go is decoded.
    if (FPrioritaire == nullptr && choisie != nullptr && FEnDecodage == 0) {
        FPrioritaire = choisie->Lecture.get();
        if (PrendrePlace(*choisie, true))
            --enAttente;
    }
    if (enAttente > 0 && FEnAttenteDePlace == 0)
        FAttenteDepuis = maintenant;
    FEnAttenteDePlace = enAttente;
}

void TLecturesHorsBoucle::Boucle()
{
    std::vector<TypeTache> actives;
    std::vector<pollfd> attente;
    // attente[i + 1] watches actives[surveillees[i]]: a read waiting for room is not watched.
    std::vector<size_t> surveillees;
    std::vector<TypeTache> nouvelles;
    // Below the loop, which hands it the large frames' bytes to read (named once its priority is
    // set, so that a thread seen by its name has it).
    AbaisserPrioriteFilCourant();
    ::pthread_setname_np(::pthread_self(), "orv-lectures");
    for (;;) {
        {
            const std::lock_guard verrou(FVerrou);
            if (FArret) {
                for (TypeTache& tache : actives)
                    FFinies.push_back(std::move(tache));
                return;
            }
            nouvelles.swap(FNouvelles);
        }
        // Outside the lock the loop takes: the loop must never wait for this thread while it
        // copies a frame's start or is preempted.
        for (TypeTache& tache : nouvelles) {
            TypeLecture& lecture = *tache.Lecture;
            const uint64_t debut = std::min(lecture.Debut.Taille(), lecture.Taille);
            if (debut > 0)
                lecture.Debut.Copier(lecture.Bloc);
            lecture.Debut = TOctetsDetaches();
            lecture.Recus = debut;
            tache.DerniereProgression = MaintenantMs();
            actives.push_back(std::move(tache));
        }
        nouvelles.clear();
        // A socket its owner closed: the duplicate would keep the connection, and its peer
        // sending, for as long as it likes. Its reads stop where the system's queue ends.
        for (TypeTache& tache : actives)
            if (tache.Lecture->Fermee && !std::exchange(tache.FermetureVue, true))
                ::shutdown(tache.Lecture->Descripteur, SHUT_RD);
        DonnerPlace(actives);
        std::vector<TypeTache> finies;
        const auto finir = [&](std::vector<TypeTache>::iterator ATache) {
            if (FPrioritaire == ATache->Lecture.get())
                FPrioritaire = nullptr;
            finies.push_back(std::move(*ATache));
            return actives.erase(ATache);
        };
        const int64_t maintenant = MaintenantMs();
        int delai = -1;
        attente.assign(1, pollfd{FEveil, POLLIN, 0});
        surveillees.clear();
        for (auto tache = actives.begin(); tache != actives.end();) {
            TypeLecture& lecture = *tache->Lecture;
            const int64_t reste = lecture.DelaiProgressionMs > 0 && !tache->AttendPlace
                                      ? tache->DerniereProgression + lecture.DelaiProgressionMs - maintenant
                                      : INT64_MAX;
            if (lecture.Recus >= lecture.Taille || reste <= 0 || lecture.Abandonnee || lecture.FinPair ||
                lecture.Erreur != 0 || (tache->AttendPlace && lecture.Fermee)) {
                lecture.Complete = lecture.Recus >= lecture.Taille;
                if (lecture.Complete)
                    ++FEnDecodage;
                lecture.SansProgres = !lecture.Complete && !lecture.Abandonnee && !lecture.FinPair &&
                                      lecture.Erreur == 0 && !lecture.Fermee;
                tache = finir(tache);
                continue;
            }
            if (!tache->AttendPlace) {
                // The turn of a read beyond the budget that went silent while others wait.
                const int64_t tour = FPrioritaire == &lecture && FEnAttenteDePlace > 0
                                         ? std::max<int64_t>(0, std::max(tache->DerniereProgression, FAttenteDepuis) +
                                                                    SilencePrioritaireMs - maintenant)
                                         : INT64_MAX;
                const int64_t echeance = std::min(reste, tour);
                if (echeance != INT64_MAX)
                    delai = delai < 0 ? int(std::min<int64_t>(echeance, INT32_MAX)) : std::min(delai, int(echeance));
                attente.push_back(pollfd{lecture.Descripteur, POLLIN, 0});
                surveillees.push_back(size_t(tache - actives.begin()));
            }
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
            // From the last, so that the indexes before stay good as the ended reads leave.
            for (size_t i = surveillees.size(); i-- > 0;) {
                const auto tache = actives.begin() + std::ptrdiff_t(surveillees[i]);
                if (attente[i + 1].revents != 0 && Avancer(*tache)) {
                    if (tache->Lecture->Complete)
                        ++FEnDecodage;
                    finir(tache);
                }
            }
        }
        if (finies.empty())
            continue;
        for (TypeTache& tache : finies)
            ::close(std::exchange(tache.Lecture->Descripteur, -1));
        bool premier = false;
        {
            const std::lock_guard verrou(FVerrou);
            premier = FFinies.empty();
            for (TypeTache& tache : finies)
                FFinies.push_back(std::move(tache));
        }
        // After the lock: the loop, woken, would otherwise preempt this thread and wait on it.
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
