#include "platform/rtl/ArenesAllocateur.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace orv {

namespace {

// Set once the thresholds are the program's own: with the system's dynamic thresholds left in
// place, lowering one for a moment would fix them both for good.
std::atomic<bool> GSeuilsFixes{false};

// The marks: a block in each arena marked since the last give-back. Past 64 KiB, the size from
// which the allocator looks at a thread arena's end when a block is freed, and below the mapping
// threshold, so that it comes from the arena.
constexpr std::size_t TailleMarque = std::size_t(128) << 10;
std::mutex GVerrouMarques;
// Never destroyed: a mark not yet freed at the process's end stays reachable, not leaked.
std::vector<void*>& GMarques = *new std::vector<void*>;
// A thread marks again once the marks it made were freed by a give-back.
std::atomic<uint64_t> GGenerationMarques{1};
thread_local uint64_t TGenerationMarquee = 0;

} // namespace

void BornerArenesAllocateur()
{
    ::mallopt(M_ARENA_MAX, NombreArenesAllocateur);
    // Either of these, once set, also stops the allocator from raising them on its own.
    ::mallopt(M_MMAP_THRESHOLD, int(SeuilMappageAllocateur));
    ::mallopt(M_TRIM_THRESHOLD, int(SeuilRestitutionAllocateur));
    GSeuilsFixes = true;
}

void MarquerAreneDuThread()
{
    const uint64_t generation = GGenerationMarques.load(std::memory_order_relaxed);
    if (TGenerationMarquee == generation)
        return;
    void* marque = std::malloc(TailleMarque);
    if (!marque)
        return;
    // A give-back between the load and here frees this mark with the next ones: the thread only
    // marks once more than it needed.
    const std::lock_guard verrou(GVerrouMarques);
    GMarques.push_back(marque);
    TGenerationMarquee = generation;
}

void RendreMemoireArenes()
{
    std::vector<void*> marques;
    {
        const std::lock_guard verrou(GVerrouMarques);
        marques.swap(GMarques);
        GGenerationMarques.fetch_add(1, std::memory_order_relaxed);
    }
    if (!marques.empty()) {
        // Each free goes to its block's arena, whichever thread frees it, and there shrinks the
        // arena's end down to the threshold: lowered for the moment, it gives the whole end back.
        // A thread that frees meanwhile gives its arena's end back too; none is working now.
        const bool seuils = GSeuilsFixes.load();
        if (seuils)
            ::mallopt(M_TRIM_THRESHOLD, 0);
        for (void* marque : marques)
            std::free(marque);
        if (seuils)
            ::mallopt(M_TRIM_THRESHOLD, int(SeuilRestitutionAllocateur));
    }
    ::malloc_trim(0);
}

} // namespace orv
