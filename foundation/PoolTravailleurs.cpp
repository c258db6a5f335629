#include "foundation/PoolTravailleurs.h"

#include <sched.h>

#include <algorithm>

namespace orv {

TPoolTravailleurs::TPoolTravailleurs(size_t AThreads)
    : FAttentes(std::make_unique<TypeAttente[]>(AThreads))
{
    FThreads.reserve(AThreads);
    for (size_t i = 0; i < AThreads; ++i)
        FThreads.emplace_back([this, i] { Boucle(i + 1); });
}

TPoolTravailleurs::~TPoolTravailleurs()
{
    FArret.store(true, std::memory_order_relaxed);
    for (size_t i = 1; i <= FThreads.size(); ++i)
        Reveiller(i);
    for (std::thread& t : FThreads)
        t.join();
}

size_t TPoolTravailleurs::ProcesseursPermis()
{
    cpu_set_t permis;
    CPU_ZERO(&permis);
    if (::sched_getaffinity(0, sizeof(permis), &permis) == 0 && CPU_COUNT(&permis) > 0)
        return size_t(CPU_COUNT(&permis));
    return std::max(1u, std::thread::hardware_concurrency());
}

void TPoolTravailleurs::Executer(size_t ANombre, size_t ATranche, const TypeTache& ATache, bool AAppelantTravaille)
{
    if (ANombre == 0)
        return;
    FTache = &ATache;
    FNombre = ANombre;
    FTranche = std::max<size_t>(1, ATranche);
    const size_t tranches = (ANombre + FTranche - 1) / FTranche;
    const bool appelantTravaille = AAppelantTravaille || tranches > FThreads.size();
    // A thread beyond the slices, the caller's included when it takes some, would wake for nothing.
    FParticipants = std::min(FThreads.size(), appelantTravaille ? tranches - 1 : tranches);
    // A caller that only waits wakes one worker, which passes the wakes on in a tree: its time
    // is what the run is for. One that takes its slices wakes them all at once, as the wakes are
    // a small share of its own work, and each one handed on delays a slice's start.
    FArbre = !appelantTravaille;
    FProchain.store(0, std::memory_order_relaxed);
    FActifs.store(uint32_t(FParticipants), std::memory_order_relaxed);
    for (size_t i = 1; i <= (FArbre ? std::min<size_t>(1, FParticipants) : FParticipants); ++i) {
        ++FReveilsParAppelant;
        Reveiller(i);
    }
    if (appelantTravaille)
        Travailler(0);
    // A worker that wakes after the slices are gone still checks in: the task and its items
    // must outlive every thread that may look at them, and no worker may still be in this run
    // when the next one sets its fields.
    for (uint32_t actifs = FActifs.load(std::memory_order_acquire); actifs != 0;
         actifs = FActifs.load(std::memory_order_acquire))
        FActifs.wait(actifs, std::memory_order_acquire);
    FTache = nullptr;
}

void TPoolTravailleurs::Reveiller(size_t AOuvrier)
{
    FReveils.fetch_add(1, std::memory_order_relaxed);
    // Counted per worker, so that the number it waits on changes at each of its wakes however
    // many runs went by without it; the release publishes the run's fields to it.
    std::atomic<uint32_t>& reveils = FAttentes[AOuvrier - 1].Reveils;
    reveils.fetch_add(1, std::memory_order_release);
    reveils.notify_one();
}

void TPoolTravailleurs::Travailler(size_t AOuvrier)
{
    for (;;) {
        const size_t debut = FProchain.fetch_add(FTranche, std::memory_order_relaxed);
        if (debut >= FNombre)
            return;
        (*FTache)(debut, std::min(FNombre, debut + FTranche), AOuvrier);
    }
}

void TPoolTravailleurs::Boucle(size_t AOuvrier)
{
    // A worker is woken only for a run it takes part in, and every run waits for all of them
    // before it returns, so a worker sees each of its wakes once and never two runs at a time.
    std::atomic<uint32_t>& reveils = FAttentes[AOuvrier - 1].Reveils;
    uint32_t vus = 0;
    for (;;) {
        reveils.wait(vus, std::memory_order_acquire);
        vus = reveils.load(std::memory_order_acquire);
        if (FArret.load(std::memory_order_relaxed))
            return;
        // Its two in the tree: 1 wakes 2 and 3, 2 wakes 4 and 5, and so on.
        if (FArbre)
            for (const size_t suivant : {2 * AOuvrier, 2 * AOuvrier + 1})
                if (suivant <= FParticipants)
                    Reveiller(suivant);
        Travailler(AOuvrier);
        if (FActifs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            FActifs.notify_one();
    }
}

} // namespace orv
