#pragma once
// Work taken off the loop thread, each piece followed by a sequel that runs back on the loop
// thread: a few standing workers run the work in the order it came, and a finished piece's
// sequel is run by the socket loop's wake-up (an eventfd in the process's epoll set), so that
// nothing but the work itself runs elsewhere. A sequel gets what escaped its work, if anything.
//
// The object belongs to the loop thread. Going away, it waits for the work under way, drops the
// work not started, and never runs a sequel afterwards: a sequel may therefore use its owner
// freely, as long as the owner outlives this object.

#include "network/ReveilBoucle.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

class TTravauxHorsBoucle final
{
public:
    using TTravail = std::function<void()>;
    using TSuite = std::function<void(std::exception_ptr AEchec)>;

    // ATravailleurs threads (at least one), started at once and kept until destruction.
    explicit TTravauxHorsBoucle(int ATravailleurs);
    ~TTravauxHorsBoucle();
    TTravauxHorsBoucle(const TTravauxHorsBoucle&) = delete;
    TTravauxHorsBoucle& operator=(const TTravauxHorsBoucle&) = delete;

    // ATravail on a worker, then ASuite on the loop thread.
    void Soumettre(TTravail ATravail, TSuite ASuite);
    // Work handed in whose sequel has not run yet.
    size_t EnCours() const { return FEnCours; }
    int NombreTravailleurs() const { return int(FThreads.size()); }
    // Runs the sequels of the work finished so far, in the order it finished; answers how many.
    // The loop's wake-up calls it; a test without a loop may too.
    int ExecuterSuites();
    // Waits until no work is waiting nor under way, then runs their sequels (tests).
    void Terminer();

private:
    struct TypeTache
    {
        TTravail Travail;
        TSuite Suite;
        std::exception_ptr Echec;
    };

    void Boucle();

    std::mutex FVerrou;
    std::condition_variable FTravailArrive;
    std::condition_variable FTravailFini;
    std::deque<TypeTache> FAttente;
    std::vector<TypeTache> FFinies;
    size_t FActives = 0;
    bool FArret = false;
    // Loop thread only.
    size_t FEnCours = 0;
    std::unique_ptr<TReveilBoucle> FReveil;
    std::vector<std::thread> FThreads;
};

} // namespace orv
