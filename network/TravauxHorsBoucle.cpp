#include "network/TravauxHorsBoucle.h"

#include <algorithm>
#include <cstddef>

namespace orv {

TTravauxHorsBoucle::TTravauxHorsBoucle(int ATravailleurs)
{
    FReveil = std::make_unique<TReveilBoucle>([this] { ExecuterSuites(); });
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
            FReveil->Signaler();
        }
    }
}

int TTravauxHorsBoucle::ExecuterSuites()
{
    std::vector<TypeTache> finies;
    {
        const std::lock_guard verrou(FVerrou);
        FReveil->Vider();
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
                FReveil->Signaler();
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
