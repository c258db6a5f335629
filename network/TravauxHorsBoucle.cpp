#include "network/TravauxHorsBoucle.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace orv {

TTravauxHorsBoucle::TTravauxHorsBoucle(int ATravailleurs)
{
    FReveil = std::make_unique<TReveilBoucle>([this] { ExecuterSuites(); });
    const int nombre = std::max(1, ATravailleurs);
    // One worker at least stays for the others' work, whatever a part's pieces cost.
    FParPart = std::max(1, nombre - 1);
    FThreads.reserve(size_t(nombre));
    for (int i = 0; i < nombre; ++i)
        FThreads.emplace_back([this] { Boucle(); });
}

TTravauxHorsBoucle::~TTravauxHorsBoucle()
{
    {
        const std::lock_guard verrou(FVerrou);
        FArret = true;
        for (const std::shared_ptr<TPartTravaux>& part : FTour) {
            part->FAttente.clear();
            part->FDansTour = false;
        }
        FTour.clear();
        FSuspendues.clear();
    }
    FTravailArrive.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
    FReveil.reset();
}

void TTravauxHorsBoucle::Soumettre(TTravail ATravail, TSuite ASuite)
{
    Soumettre(FPartCommune, std::move(ATravail), std::move(ASuite));
}

void TTravauxHorsBoucle::Soumettre(const std::shared_ptr<TPartTravaux>& APart, TTravail ATravail, TSuite ASuite)
{
    SoumettreParTranches(
        APart,
        [travail = std::move(ATravail)] {
            if (travail)
                travail();
            return TypeFinTranche::Fini;
        },
        std::move(ASuite));
}

void TTravauxHorsBoucle::SoumettreParTranches(const std::shared_ptr<TPartTravaux>& APart, TTranche ATranche,
                                              TSuite ASuite)
{
    auto tache = std::make_shared<TypeTache>();
    tache->Tranche = std::move(ATranche);
    tache->Suite = std::move(ASuite);
    tache->Part = APart ? APart : FPartCommune;
    {
        const std::lock_guard verrou(FVerrou);
        Placer(tache->Part, tache);
    }
    ++FEnCours;
    FTravailArrive.notify_one();
}

void TTravauxHorsBoucle::Placer(const std::shared_ptr<TPartTravaux>& APart, std::shared_ptr<TypeTache> ATache)
{
    APart->FAttente.push_back(std::move(ATache));
    if (!APart->FDansTour) {
        APart->FDansTour = true;
        FTour.push_back(APart);
    }
}

std::shared_ptr<TPartTravaux> TTravauxHorsBoucle::PartSuivante()
{
    for (auto part = FTour.begin(); part != FTour.end(); ++part)
        // The common part too: what any user hands in without a part of its own (the release of
        // a large call's values) must not hold every worker either.
        if ((*part)->FActives < FParPart) {
            std::shared_ptr<TPartTravaux> suivante = std::move(*part);
            FTour.erase(part);
            return suivante;
        }
    return nullptr;
}

void TTravauxHorsBoucle::Reprendre()
{
    {
        const std::lock_guard verrou(FVerrou);
        ++FReprises;
        if (FSuspendues.empty())
            return;
        for (std::shared_ptr<TypeTache>& tache : FSuspendues) {
            const std::shared_ptr<TPartTravaux> part = tache->Part;
            Placer(part, std::move(tache));
        }
        FSuspendues.clear();
    }
    FTravailArrive.notify_all();
}

void TTravauxHorsBoucle::Boucle()
{
    ::pthread_setname_np(::pthread_self(), "orv-travaux");
    std::unique_lock verrou(FVerrou);
    for (;;) {
        std::shared_ptr<TPartTravaux> part;
        FTravailArrive.wait(verrou, [&] { return FArret || (part = PartSuivante()) != nullptr; });
        if (FArret)
            return;
        std::shared_ptr<TypeTache> tache = std::move(part->FAttente.front());
        part->FAttente.pop_front();
        // Its next piece waits for the other parts' turns.
        if (part->FAttente.empty())
            part->FDansTour = false;
        else
            FTour.push_back(part);
        ++part->FActives;
        ++FActives;
        const uint64_t reprises = FReprises;
        verrou.unlock();
        TypeFinTranche fin = TypeFinTranche::Fini;
        try {
            fin = tache->Tranche();
        } catch (...) {
            // Handed to the sequel, on the loop thread, which decides what it means.
            tache->Echec = std::current_exception();
            fin = TypeFinTranche::Fini;
        }
        verrou.lock();
        --part->FActives;
        --FActives;
        if (fin == TypeFinTranche::Fini) {
            tache->Tranche = nullptr;
            tache->Part.reset();
            const bool premier = FFinies.empty();
            FFinies.push_back(std::move(tache));
            // One wake-up for the sequels already waiting: the loop takes them all at once.
            if (premier)
                FReveil->Signaler();
        } else if (fin == TypeFinTranche::Attente && reprises == FReprises) {
            FSuspendues.push_back(std::move(tache));
        } else {
            // What was given back meanwhile may already let it go on.
            Placer(part, std::move(tache));
        }
        FTravailFini.notify_all();
        // A part that was at its share may take a worker again: this one looks first, and
        // another looks too should this one find its own work.
        if (!FTour.empty())
            FTravailArrive.notify_one();
    }
}

int TTravauxHorsBoucle::ExecuterSuites()
{
    std::vector<std::shared_ptr<TypeTache>> finies;
    {
        const std::lock_guard verrou(FVerrou);
        FReveil->Vider();
        finies.swap(FFinies);
    }
    int executees = 0;
    for (size_t i = 0; i < finies.size(); ++i) {
        TypeTache& tache = *finies[i];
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

bool TTravauxHorsBoucle::Inactif() const
{
    return FTour.empty() && FActives == 0;
}

void TTravauxHorsBoucle::Terminer()
{
    {
        std::unique_lock verrou(FVerrou);
        FTravailFini.wait(verrou, [this] { return Inactif(); });
    }
    while (ExecuterSuites() > 0) {
    }
}

} // namespace orv
