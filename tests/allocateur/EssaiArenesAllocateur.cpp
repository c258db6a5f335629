// What a worker thread's arena keeps after heavy work, on the system's allocator set as the
// program sets it: kept while work may come again, given back once it has stopped. Prints each
// figure; exits 1 at the first that misses.

#include "platform/rtl/ArenesAllocateur.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

double ResidentMio()
{
    std::ifstream statm("/proc/self/statm");
    long taille = 0, resident = 0;
    statm >> taille >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A thread that stays, as a pool's worker does, and runs what it is handed.
class TOuvrier
{
public:
    TOuvrier() : FThread([this] { Boucle(); }) {}
    ~TOuvrier()
    {
        Executer({});
        FThread.join();
    }
    // Returns once AFaire has run on the worker; an empty one ends it.
    void Executer(std::function<void()> AFaire)
    {
        std::unique_lock verrou(FVerrou);
        FAFaire = std::move(AFaire);
        FFin = !FAFaire;
        FPret = true;
        FChange.notify_all();
        FChange.wait(verrou, [this] { return !FPret; });
    }

private:
    void Boucle()
    {
        for (;;) {
            std::unique_lock verrou(FVerrou);
            FChange.wait(verrou, [this] { return FPret; });
            if (FFin) {
                FPret = false;
                FChange.notify_all();
                return;
            }
            FAFaire();
            FPret = false;
            FChange.notify_all();
        }
    }

    std::mutex FVerrou;
    std::condition_variable FChange;
    std::function<void()> FAFaire;
    bool FPret = false;
    bool FFin = false;
    std::thread FThread;
};

// A parsed document's worth: many small blocks, touched, then all freed.
constexpr std::size_t OctetsTravail = std::size_t(48) << 20;
std::vector<void*> GBlocs;
void Allouer()
{
    orv::MarquerAreneDuThread();
    GBlocs.reserve(OctetsTravail / 4000);
    for (std::size_t fait = 0; fait < OctetsTravail; fait += 4000) {
        void* bloc = std::malloc(4000);
        std::memset(bloc, 1, 4000);
        GBlocs.push_back(bloc);
    }
}
void Liberer()
{
    for (void* bloc : GBlocs)
        std::free(bloc);
    GBlocs.clear();
    GBlocs.shrink_to_fit();
}
void TravailLourd()
{
    Allouer();
    Liberer();
}

// What is resident over AAvant: kept (the arena's end, at least most of the work's 48 MiB) or
// given back (a few MiB at most).
int GEchecs = 0;
void Verifier(double AAvant, const char* AQuoi, bool AGarde)
{
    const double mio = ResidentMio() - AAvant;
    const bool tenu = AGarde ? mio >= 40 : mio <= 8;
    std::printf("%s: %+.1f MiB over before (%s): %s\n", AQuoi, mio, AGarde ? "kept, >= +40" : "given back, <= +8",
                tenu ? "ok" : "MISSED");
    if (!tenu)
        ++GEchecs;
}

} // namespace

int main()
{
    orv::BornerArenesAllocateur();
    TOuvrier ouvrier;
    ouvrier.Executer([] {});
    const double avant = ResidentMio();
    // Twice on the same worker: its mark serves again, and the threshold lowered for the
    // give-back is back for the work that follows it.
    for (int tour = 1; tour <= 2; ++tour) {
        std::printf("round %d\n", tour);
        ouvrier.Executer(TravailLourd);
        Verifier(avant, "the worker's arena after its work, for the next", true);
        orv::RendreMemoireArenes();
        Verifier(avant, "after the give-back", false);
    }
    // A document freed after a give-back, by a worker that marked its arena before it: the next
    // give-back (the trim thread's follow-up) takes it back all the same.
    std::printf("a document freed after a give-back\n");
    ouvrier.Executer(Allouer);
    orv::RendreMemoireArenes();
    ouvrier.Executer(Liberer);
    Verifier(avant, "the worker's arena after the free", true);
    orv::RendreMemoireArenes();
    Verifier(avant, "after the next give-back", false);
    // A worker that ended: its arena stays, the next threads take it, and its end goes back too.
    {
        std::thread fini(TravailLourd);
        fini.join();
    }
    orv::RendreMemoireArenes();
    Verifier(avant, "after the give-back, the worker gone", false);
    return GEchecs == 0 ? 0 : 1;
}
