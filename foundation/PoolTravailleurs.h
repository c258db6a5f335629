#pragma once
// Threads that wait between runs rather than being started for each: a run shares its items out
// in slices between the calling thread and them, and returns once the last slice is done. For
// work whose threads would otherwise be started per call (a broadcast's sends, where the kernel's
// work per receiver dwarfs the cipher; an identification scan over a large base).
//
// Waking a sleeping thread costs the waker a system call and, on a virtual machine, an
// interrupt to another processor: tens of microseconds each. A run therefore wakes only the
// threads its slices can keep busy. A caller that takes no slice (the loop that serves the
// protocol, waiting for a scan) wakes one of them and each woken thread wakes two more before
// it works, so the wakes spread over the workers in a tree instead of queuing on the caller; a
// caller that works wakes them all itself, a small share of its own work, and no slice waits
// for a wake handed on.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    // standing ones, and returns once every slice is done. One run at a time. Of the standing
    // threads, only as many as there are slices beyond the caller's take part: those numbered 1
    // to that count. Without AAppelantTravaille the caller takes no slice while the standing
    // threads are enough for all of them (it waits, asleep): for a caller whose time is worth
    // more than the run's latency, the loop that serves the protocol.
    void Executer(size_t ANombre, size_t ATranche, const TypeTache& ATache, bool AAppelantTravaille = true);

    // Wakes asked for since creation: by the calling threads of the runs, and by all (callers
    // and workers). Tests see in them that a caller that takes no slice wakes one thread
    // whatever the run's size, and that no thread is woken for nothing.
    uint64_t ReveilsParAppelant() const { return FReveilsParAppelant; }
    uint64_t Reveils() const { return FReveils.load(std::memory_order_relaxed); }

private:
    void Boucle(size_t AOuvrier);
    void Travailler(size_t AOuvrier);
    // Wakes the standing thread numbered AOuvrier (from 1) for the run under way.
    void Reveiller(size_t AOuvrier);

    const TypeTache* FTache = nullptr;
    size_t FNombre = 0;
    size_t FTranche = 1;
    // Standing threads in the run: numbers 1 to that; woken in a tree, or all by the caller.
    size_t FParticipants = 0;
    bool FArbre = false;
    std::atomic<size_t> FProchain{0};
    // Each worker waits on the count of its own wakes (a line of its own, so that a wake does
    // not disturb the others); the caller waits on the count of workers still in the run.
    struct alignas(64) TypeAttente
    {
        std::atomic<uint32_t> Reveils{0};
    };
    std::unique_ptr<TypeAttente[]> FAttentes;
    std::atomic<uint32_t> FActifs{0};
    std::atomic<bool> FArret{false};
    uint64_t FReveilsParAppelant = 0;
    std::atomic<uint64_t> FReveils{0};
    std::vector<std::thread> FThreads;
};

} // namespace orv
