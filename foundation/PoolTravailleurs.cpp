#include "foundation/PoolTravailleurs.h"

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
    {
        const std::lock_guard verrou(FVerrou);
        FArret = true;
    }
    FReveil.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

void TPoolTravailleurs::Executer(size_t ANombre, size_t ATranche, const TypeTache& ATache)
{
    if (ANombre == 0)
        return;
    {
        const std::lock_guard verrou(FVerrou);
        FTache = &ATache;
        FNombre = ANombre;
        FTranche = std::max<size_t>(1, ATranche);
        FProchain.store(0, std::memory_order_relaxed);
        FActifs = FThreads.size();
        ++FGeneration;
    }
    FReveil.notify_all();
    Travailler(0);
    // A worker that wakes after the slices are gone still checks in: the task and its items
    // must outlive every thread that may look at them.
    std::unique_lock verrou(FVerrou);
    FFin.wait(verrou, [this] { return FActifs == 0; });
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
    uint64_t vue = 0;
    std::unique_lock verrou(FVerrou);
    for (;;) {
        FReveil.wait(verrou, [&] { return FArret || FGeneration != vue; });
        if (FArret)
            return;
        vue = FGeneration;
        verrou.unlock();
        Travailler(AOuvrier);
        verrou.lock();
        if (--FActifs == 0)
            FFin.notify_one();
    }
}

} // namespace orv
