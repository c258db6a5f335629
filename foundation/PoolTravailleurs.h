#pragma once
// Threads that wait between runs rather than being started for each: a run shares its items out
// in slices between the calling thread and them, and returns once the last slice is done. For
// work whose threads would otherwise be started per call (a broadcast's sends, where the kernel's
// work per receiver dwarfs the cipher; an identification scan over a large base).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace orv {

class TPoolTravailleurs
{
public:
    // The work of one run: the items [ADebut, AFin), taken by the worker numbered AOuvrier (0
    // is the calling thread), so that a worker may keep a scratch of its own. It never raises.
    using TypeTache = std::function<void(size_t ADebut, size_t AFin, size_t AOuvrier)>;

    explicit TPoolTravailleurs(size_t AThreads);
    ~TPoolTravailleurs();
    TPoolTravailleurs(const TPoolTravailleurs&) = delete;
    TPoolTravailleurs& operator=(const TPoolTravailleurs&) = delete;

    // The processors this process may run on (its affinity, which a pinned service or a
    // benchmark narrows below the machine's count): threads past them only take turns.
    static size_t ProcesseursPermis();

    // The workers, the calling thread included.
    size_t NombreOuvriers() const { return FThreads.size() + 1; }

    // Runs ATache over ANombre items in slices of ATranche, on the calling thread and the
    // standing ones, and returns once every slice is done. One run at a time.
    void Executer(size_t ANombre, size_t ATranche, const TypeTache& ATache);

private:
    void Boucle(size_t AOuvrier);
    void Travailler(size_t AOuvrier);

    const TypeTache* FTache = nullptr;
    size_t FNombre = 0;
    size_t FTranche = 1;
    std::atomic<size_t> FProchain{0};
    // The workers wait on the run's number and the caller on the count of workers still in the
    // run, each a futex of its own: a run wakes every worker at once, none queues on a lock
    // behind the others before it can take its first slice.
    std::atomic<uint32_t> FGeneration{0};
    std::atomic<uint32_t> FActifs{0};
    std::atomic<bool> FArret{false};
    std::vector<std::thread> FThreads;
};

} // namespace orv
