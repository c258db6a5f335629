#include "network/TravauxHorsBoucle.h"

#include "platform/net/BoucleSockets.h"
#include "platform/rtl/Exceptions.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace orv {

class TTravauxHorsBoucle::TReveil final : public IAbonneBoucleSockets
{
public:
    TReveil(TTravauxHorsBoucle& ATravaux, int AHandle) : FTravaux(ATravaux)
    {
        FCle = TBoucleSockets::Instance().Ajouter(AHandle, EPOLLIN, *this);
    }
    ~TReveil() { TBoucleSockets::Instance().Retirer(FCle); }
    TReveil(const TReveil&) = delete;
    TReveil& operator=(const TReveil&) = delete;
    void EvenementSocket(uint32_t /*AEvenements*/) override { FTravaux.ExecuterSuites(); }

private:
    TTravauxHorsBoucle& FTravaux;
    uint64_t FCle = 0;
};

TTravauxHorsBoucle::TTravauxHorsBoucle(int ATravailleurs)
{
    FEvenement = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FEvenement < 0)
        throw EOSError(QStringLiteral("eventfd"), errno);
    try {
        FReveil = std::make_unique<TReveil>(*this, FEvenement);
    } catch (...) {
        ::close(FEvenement);
        throw;
    }
    const int nombre = std::max(1, ATravailleurs);
    FThreads.reserve(size_t(nombre));
    for (int i = 0; i < nombre; ++i)
        FThreads.emplace_back([this] { Boucle(); });
}

TTravauxHorsBoucle::~TTravauxHorsBoucle()
{
    {
        const std::lock_guard verrou(FVerrou);
        FArret = true;
        FAttente.clear();
    }
    FTravailArrive.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
    FReveil.reset();
    ::close(FEvenement);
}

void TTravauxHorsBoucle::Soumettre(TTravail ATravail, TSuite ASuite)
{
    {
        const std::lock_guard verrou(FVerrou);
        FAttente.push_back({std::move(ATravail), std::move(ASuite), nullptr});
    }
    ++FEnCours;
    FTravailArrive.notify_one();
}

void TTravauxHorsBoucle::Boucle()
{
    std::unique_lock verrou(FVerrou);
    for (;;) {
        FTravailArrive.wait(verrou, [this] { return FArret || !FAttente.empty(); });
        if (FArret)
            return;
        TypeTache tache = std::move(FAttente.front());
        FAttente.pop_front();
        ++FActives;
        verrou.unlock();
        try {
            tache.Travail();
        } catch (...) {
            // Handed to the sequel, on the loop thread, which decides what it means.
            tache.Echec = std::current_exception();
        }
        tache.Travail = nullptr;
        verrou.lock();
        --FActives;
        const bool premier = FFinies.empty();
        FFinies.push_back(std::move(tache));
        FTravailFini.notify_all();
        // One wake-up for the sequels already waiting: the loop takes them all at once.
        if (premier) {
            const uint64_t un = 1;
            while (::write(FEvenement, &un, sizeof un) < 0 && errno == EINTR) {
            }
        }
    }
}

int TTravauxHorsBoucle::ExecuterSuites()
{
    std::vector<TypeTache> finies;
    {
        const std::lock_guard verrou(FVerrou);
        uint64_t compte = 0;
        while (::read(FEvenement, &compte, sizeof compte) < 0 && errno == EINTR) {
        }
        finies.swap(FFinies);
    }
    int executees = 0;
    for (size_t i = 0; i < finies.size(); ++i) {
        TypeTache& tache = finies[i];
        --FEnCours;
        ++executees;
        try {
            if (tache.Suite)
                tache.Suite(tache.Echec);
        } catch (...) {
            // The sequels not run yet go back first, so that none is lost to the exception.
            const std::lock_guard verrou(FVerrou);
            const bool vide = FFinies.empty();
            FFinies.insert(FFinies.begin(), std::make_move_iterator(finies.begin() + std::ptrdiff_t(i) + 1),
                           std::make_move_iterator(finies.end()));
            if (vide && !FFinies.empty()) {
                const uint64_t un = 1;
                while (::write(FEvenement, &un, sizeof un) < 0 && errno == EINTR) {
                }
            }
            throw;
        }
    }
    return executees;
}

void TTravauxHorsBoucle::Terminer()
{
    {
        std::unique_lock verrou(FVerrou);
        FTravailFini.wait(verrou, [this] { return FAttente.empty() && FActives == 0; });
    }
    while (ExecuterSuites() > 0) {
    }
}

} // namespace orv
