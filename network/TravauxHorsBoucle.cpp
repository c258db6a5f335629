#include "network/TravauxHorsBoucle.h"

#include "platform/rtl/Threads.h"

#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace orv {

TTravauxHorsBoucle::TTravauxHorsBoucle(int ATravailleurs, std::function<void()> ACrochetReveil,
                                       TypePriorite APriorite)
    : FCrochetReveil(std::move(ACrochetReveil)), FPriorite(APriorite)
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
    }
    Appeler(true);
    for (std::thread& thread : FThreads)
        thread.join();
    // Alone now: the work not started, waiting, or whose sequel never runs, dropped.
    const auto liberer = [](TypeTache* ATache) {
        while (ATache != nullptr) {
            const std::unique_ptr<TypeTache> tache(ATache);
            ATache = tache->FSuivante;
        }
    };
    while (!FTour.Vide()) {
        TPartTravaux* part = FTour.Retirer();
        part->FDansTour = false;
        TypeTache* attente = part->FPremiere;
        part->FPremiere = part->FDerniere = nullptr;
        liberer(attente);
    }
    liberer(FSuspendues.Prendre());
    liberer(FFinies.Prendre());
    FReveil.reset();
}

void TTravauxHorsBoucle::Appeler(bool ATous)
{
    FAppels.fetch_add(1, std::memory_order_release);
    if (ATous)
        FAppels.notify_all();
    else
        FAppels.notify_one();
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
    SoumettreTache(APart, std::move(ATranche), std::move(ASuite), true);
}

void TTravauxHorsBoucle::SoumettreParTranchesSansReveil(const std::shared_ptr<TPartTravaux>& APart, TTranche ATranche,
                                                        TSuite ASuite)
{
    SoumettreTache(APart, std::move(ATranche), std::move(ASuite), false);
}

void TTravauxHorsBoucle::SoumettreTache(const std::shared_ptr<TPartTravaux>& APart, TTranche ATranche, TSuite ASuite,
                                        bool AReveil)
{
    auto tache = std::make_unique<TypeTache>();
    tache->Tranche = std::move(ATranche);
    tache->Suite = std::move(ASuite);
    tache->Reveil = AReveil;
    tache->Part = APart ? APart : FPartCommune;
    TPartTravaux* part = tache->Part.get();
    // Counted before a worker may take it: one without a sequel is let go by its worker.
    ++FEnCours;
    {
        const std::lock_guard verrou(FVerrou);
        Placer(part, tache.release());
    }
    Appeler(false);
}

void TTravauxHorsBoucle::Observer(TObservateur AObservateur)
{
    auto observateur = AObservateur ? std::make_shared<const TObservateur>(std::move(AObservateur)) : nullptr;
    const std::lock_guard verrou(FVerrou);
    FObservateur.swap(observateur);
}

void TTravauxHorsBoucle::Placer(TPartTravaux* APart, TypeTache* ATache)
{
    ATache->FSuivante = nullptr;
    ATache->Remise = std::chrono::steady_clock::now();
    (APart->FDerniere ? APart->FDerniere->FSuivante : APart->FPremiere) = ATache;
    APart->FDerniere = ATache;
    if (!APart->FDansTour) {
        APart->FDansTour = true;
        FTour.Ajouter(APart);
    }
}

TPartTravaux* TTravauxHorsBoucle::PartSuivante()
{
    TPartTravaux* precedente = nullptr;
    for (TPartTravaux* part = FTour.Premier; part != nullptr; precedente = part, part = part->FSuivante)
        // The common part too: what any user hands in without a part of its own (the release of
        // a large call's values) must not hold every worker either.
        if (part->FActives < FParPart) {
            if (precedente == nullptr)
                return FTour.Retirer();
            precedente->FSuivante = part->FSuivante;
            if (FTour.Dernier == part)
                FTour.Dernier = precedente;
            part->FSuivante = nullptr;
            return part;
        }
    return nullptr;
}

void TTravauxHorsBoucle::Reprendre()
{
    {
        const std::lock_guard verrou(FVerrou);
        ++FReprises;
        if (FSuspendues.Vide())
            return;
        for (TypeTache* tache = FSuspendues.Prendre(); tache != nullptr;) {
            TypeTache* suivante = tache->FSuivante;
            Placer(tache->Part.get(), tache);
            tache = suivante;
        }
    }
    Appeler(true);
}

void TTravauxHorsBoucle::Boucle()
{
    // Named once its priority is set, so that a thread seen by its name has it.
    if (FPriorite == TypePriorite::SousLaBoucle)
        AbaisserPrioriteFilCourant();
    ::pthread_setname_np(::pthread_self(), "orv-travaux");
    for (;;) {
        // Read before looking: a call given after the look changes it, and the wait returns.
        const uint32_t appels = FAppels.load(std::memory_order_acquire);
        std::unique_ptr<TypeTache> tache;
        TPartTravaux* part = nullptr;
        uint64_t reprises = 0;
        std::shared_ptr<const TObservateur> observateur;
        {
            const std::lock_guard verrou(FVerrou);
            if (FArret)
                return;
            part = PartSuivante();
            if (part != nullptr) {
                tache.reset(part->FPremiere);
                part->FPremiere = tache->FSuivante;
                tache->FSuivante = nullptr;
                // Its next piece waits for the other parts' turns.
                if (part->FPremiere == nullptr) {
                    part->FDerniere = nullptr;
                    part->FDansTour = false;
                } else {
                    FTour.Ajouter(part);
                }
                ++part->FActives;
                ++FActives;
                reprises = FReprises;
                observateur = FObservateur;
            }
        }
        if (!tache) {
            FAppels.wait(appels, std::memory_order_acquire);
            if (FCrochetReveil)
                FCrochetReveil();
            continue;
        }
        const auto processeur = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
        };
        const auto debut = observateur ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        const auto debutProcesseur = observateur ? processeur() : std::chrono::nanoseconds();
        TypeFinTranche fin = TypeFinTranche::Fini;
        try {
            fin = tache->Tranche();
        } catch (...) {
            // Handed to the sequel, on the loop thread, which decides what it means.
            tache->Echec = std::current_exception();
            fin = TypeFinTranche::Fini;
        }
        if (observateur) {
            TMesure mesure;
            mesure.Attente = debut - tache->Remise;
            mesure.Duree = std::chrono::steady_clock::now() - debut;
            mesure.DureeProcesseur = processeur() - debutProcesseur;
            mesure.AttenteTotale = tache->Attendu += mesure.Attente;
            mesure.Fini = fin == TypeFinTranche::Fini;
            (*observateur)(*part, mesure);
        }
        // What the finished work held (a large frame's blocks) goes after the lock is let go,
        // and its part (the piece holds it) with it.
        TTranche tranche;
        std::shared_ptr<TPartTravaux> partTenue;
        if (fin == TypeFinTranche::Fini) {
            tranche = std::move(tache->Tranche);
            tache->Tranche = nullptr;
            partTenue = std::move(tache->Part);
        }
        bool signaler = false;
        bool appeler = false;
        bool inactif = false;
        {
            const std::lock_guard verrou(FVerrou);
            --part->FActives;
            --FActives;
            if (fin == TypeFinTranche::Fini && !tache->Suite) {
                // Nothing for the loop to run (a block given back): it is not woken for it, and
                // the piece goes with the rest of what the work held, below.
                --FEnCours;
            } else if (fin == TypeFinTranche::Fini) {
                // One wake-up for the sequels already waiting: the loop takes them all at once.
                signaler = tache->Reveil && !FReveilDonne;
                FReveilDonne = FReveilDonne || signaler;
                FFinies.Ajouter(tache.release());
            } else if (fin == TypeFinTranche::Attente && reprises == FReprises) {
                FSuspendues.Ajouter(tache.release());
            } else {
                // What was given back meanwhile may already let it go on.
                Placer(part, tache.release());
            }
            // A part that was at its share may take a worker again: this one looks first, and
            // another looks too should this one find its own work.
            appeler = !FTour.Vide();
            inactif = Inactif();
        }
        tranche = nullptr;
        partTenue.reset();
        tache.reset();
        if (signaler)
            FReveil->Signaler();
        if (inactif)
            FTravailFini.notify_all();
        if (appeler)
            Appeler(false);
    }
}

int TTravauxHorsBoucle::ExecuterSuites()
{
    // Emptied before the queue is taken: a piece finished after the take signals again (a
    // worker signals once its piece is in the queue, after it lets the lock go).
    FReveil->Vider();
    TypeTache* suivante = nullptr;
    {
        const std::lock_guard verrou(FVerrou);
        FReveilDonne = false;
        suivante = FFinies.Prendre();
    }
    int executees = 0;
    while (suivante != nullptr) {
        const std::unique_ptr<TypeTache> tache(suivante);
        suivante = tache->FSuivante;
        --FEnCours;
        ++executees;
        try {
            if (tache->Suite)
                tache->Suite(tache->Echec);
        } catch (...) {
            // The sequels not run yet go back first, so that none is lost to the exception.
            if (suivante != nullptr) {
                TypeTache* derniere = suivante;
                while (derniere->FSuivante != nullptr)
                    derniere = derniere->FSuivante;
                bool signaler = false;
                {
                    const std::lock_guard verrou(FVerrou);
                    if (FFinies.Vide())
                        FFinies.Dernier = derniere;
                    derniere->FSuivante = FFinies.Premier;
                    FFinies.Premier = suivante;
                    signaler = !FReveilDonne;
                    FReveilDonne = true;
                }
                if (signaler)
                    FReveil->Signaler();
            }
            throw;
        }
    }
    return executees;
}

TTravauxHorsBoucle::TTranche TranchesLiberation(std::shared_ptr<void> AObjet, TPagesARendre APages,
                                                std::chrono::nanoseconds ADuree)
{
    return TranchesLiberation(std::move(AObjet), std::vector<TPagesARendre>{APages}, ADuree);
}

TTravauxHorsBoucle::TTranche TranchesLiberation(std::shared_ptr<void> AObjet, std::vector<TPagesARendre> APages,
                                                std::chrono::nanoseconds ADuree)
{
    static constexpr uintptr_t Morceau = 256 * 1024;
    // The whole pages within each block only: the page that holds the allocator's head of it, or
    // another block's bytes, stays as it is.
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    struct TEtat
    {
        std::shared_ptr<void> Objet;
        // The ranges left, the first one under way.
        std::vector<std::pair<uintptr_t, uintptr_t>> Plages;
        size_t Suivante = 0;
    };
    auto etat = std::make_shared<TEtat>();
    etat->Objet = std::move(AObjet);
    for (const TPagesARendre& pages : APages) {
        const auto debut = reinterpret_cast<uintptr_t>(pages.Debut);
        const uintptr_t premiere = (debut + page - 1) / page * page;
        const uintptr_t fin = (debut + pages.Taille) / page * page;
        if (pages.Debut != nullptr && fin > premiere)
            etat->Plages.emplace_back(premiere, fin);
    }
    return [etat, ADuree] {
        const auto tranche = std::chrono::steady_clock::now();
        while (etat->Suivante < etat->Plages.size()) {
            auto& [debut, fin] = etat->Plages[etat->Suivante];
            const uintptr_t taille = std::min(Morceau, fin - debut);
            // Its owner frees it next, reading nothing: whatever the system does not take back
            // is freed with it.
            ::madvise(reinterpret_cast<void*>(debut), taille, MADV_DONTNEED);
            debut += taille;
            if (debut == fin)
                ++etat->Suivante;
            if (etat->Suivante < etat->Plages.size() && std::chrono::steady_clock::now() - tranche >= ADuree)
                return TTravauxHorsBoucle::TypeFinTranche::Suite;
        }
        etat->Objet.reset();
        return TTravauxHorsBoucle::TypeFinTranche::Fini;
    };
}

bool TTravauxHorsBoucle::Inactif() const
{
    return FTour.Vide() && FActives == 0;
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
