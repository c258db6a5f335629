#include "platform/rtl/ArenesAllocateur.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <list>
#include <mutex>

namespace orv {

namespace {

// Set once the thresholds are the program's own: with the system's dynamic thresholds left in
// place, lowering one for a moment would fix them both for good.
std::atomic<bool> GSeuilsFixes{false};

// The marks: a small block in the arena of each thread that marked its own. A block keeps its
// arena whatever thread reallocates it; grown, then shrunk back, it frees what it was grown by in
// its arena, enough (from 64 KiB) for the allocator to look at that arena's end. Grown below the
// system's own mapping threshold (128 KiB), so that it comes from the arena in any setting.
constexpr std::size_t TailleMarque = 16;
constexpr std::size_t TailleMarqueGrandie = std::size_t(96) << 10;
// The marks of threads gone, whose arenas the next threads take: the last few are kept, as many
// as there may be arenas and more, so that a pool that renews its threads adds none for ever.
constexpr std::size_t MarquesOrphelinesMax = 2 * NombreArenesAllocateur;

std::mutex GVerrouMarques;
// Never destroyed: the marks still there at the process's end stay reachable. Under the lock.
std::list<void*>& GMarques = *new std::list<void*>;
std::size_t GOrphelines = 0;

// A thread's own: its place among the marks, reached only by it and under the lock.
struct TMarque
{
    bool Posee = false;
    std::list<void*>::iterator Place;
    ~TMarque()
    {
        if (!Posee)
            return;
        // The oldest first; the others go before the live threads' marks, at the front.
        const std::lock_guard verrou(GVerrouMarques);
        GMarques.splice(std::next(GMarques.begin(), std::ptrdiff_t(GOrphelines)), GMarques, Place);
        if (++GOrphelines > MarquesOrphelinesMax) {
            std::free(GMarques.front());
            GMarques.pop_front();
            --GOrphelines;
        }
    }
};
thread_local TMarque TMarqueDuThread;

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
    TMarque& marque = TMarqueDuThread;
    if (marque.Posee)
        return;
    void* bloc = std::malloc(TailleMarque);
    if (!bloc)
        return;
    const std::lock_guard verrou(GVerrouMarques);
    marque.Place = GMarques.insert(GMarques.end(), bloc);
    marque.Posee = true;
}

void RendreMemoireArenes()
{
    {
        const std::lock_guard verrou(GVerrouMarques);
        // What a block frees goes to its arena and there shrinks the arena's end down to the
        // threshold: lowered for the moment, the whole end goes back. A thread that frees a large
        // block meanwhile gives its own arena's end back too: its next blocks cost it their pages'
        // faults, no more.
        const bool seuils = GSeuilsFixes.load() && !GMarques.empty();
        if (seuils)
            ::mallopt(M_TRIM_THRESHOLD, 0);
        for (void*& marque : GMarques) {
            // Without room to grow, the mark stays as it was.
            if (void* grandie = std::realloc(marque, TailleMarqueGrandie)) {
                marque = grandie;
                if (void* rendue = std::realloc(grandie, TailleMarque))
                    marque = rendue;
            }
        }
        if (seuils)
            ::mallopt(M_TRIM_THRESHOLD, int(SeuilRestitutionAllocateur));
    }
    ::malloc_trim(0);
}

std::size_t MarquesArenes()
{
    const std::lock_guard verrou(GVerrouMarques);
    return GMarques.size();
}

} // namespace orv
