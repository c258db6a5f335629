#include "foundation/PoolTravailleurs.h"

#include <sched.h>

#include <algorithm>

namespace orv {

TPoolTravailleurs::TPoolTravailleurs(size_t AThreads)
{
    FThreads.reserve(AThreads);
    for (size_t i = 0; i < AThreads; ++i)
        FThreads.emplace_back([this, i] { Boucle(i + 1); });
}

TPoolTravailleurs::~TPoolTravailleurs()
{
    FArret.store(true, std::memory_order_relaxed);
    FGeneration.fetch_add(1, std::memory_order_release);
    FGeneration.notify_all();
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

void TPoolTravailleurs::Executer(size_t ANombre, size_t ATranche, const TypeTache& ATache)
{
    if (ANombre == 0)
        return;
    FTache = &ATache;
    FNombre = ANombre;
    FTranche = std::max<size_t>(1, ATranche);
    FProchain.store(0, std::memory_order_relaxed);
    FActifs.store(uint32_t(FThreads.size()), std::memory_order_relaxed);
    // The release publishes the run's fields to every worker that sees the new number.
    FGeneration.fetch_add(1, std::memory_order_release);
    if (!FThreads.empty())
        FGeneration.notify_all();
    Travailler(0);
    // A worker that wakes after the slices are gone still checks in: the task and its items
    // must outlive every thread that may look at them, and no worker may still be in this run
    // when the next one sets its fields.
    for (uint32_t actifs = FActifs.load(std::memory_order_acquire); actifs != 0;
         actifs = FActifs.load(std::memory_order_acquire))
        FActifs.wait(actifs, std::memory_order_acquire);
    FTache = nullptr;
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
    // Every run waits for all the workers before it returns, so a worker sees each run's number
    // once and never two runs at a time.
    uint32_t vue = 0;
    for (;;) {
        FGeneration.wait(vue, std::memory_order_acquire);
        vue = FGeneration.load(std::memory_order_acquire);
        if (FArret.load(std::memory_order_relaxed))
            return;
        Travailler(AOuvrier);
        if (FActifs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            FActifs.notify_one();
    }
}

} // namespace orv
