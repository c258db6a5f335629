#pragma once

#include <cstdint>
#include <functional>
#include <limits>

namespace orv {

// Whether a thread (the loop's) is short of processors: ready to run, it waited for one more than
// a tenth of a window of 100 ms that ended less than a second ago. The thread's time waited is
// read at most once a window, and only when asked: a quiet loop reads nothing. Where the system
// keeps no such figure, the thread never counts as short.
//
// Handing work to other threads pays only beside a processor to spare. Where the loop itself
// waits for one (a crowd's clients on its cores, a build beside it), the threads it hands work to
// take their turns from it, and the hand-off's own cost (a duplicate descriptor and its close, a
// wake-up) comes on top: the loop, which every connection waits for, then waits longer.
class TAttenteProcesseur
{
public:
    static constexpr int64_t FenetreNs = 100'000'000;
    static constexpr double PartCourte = 0.10;
    // Short once, short for this long after: without the hand-offs the loop waits less, and
    // letting them back at the first calm window only to lose them at the next costs both.
    static constexpr int64_t MaintienNs = 1'000'000'000;

    // The calling thread's (its own time waited, the monotonic clock).
    TAttenteProcesseur();
    // Tests: the time waited and the clock given, both in nanoseconds (a time waited below 0: none
    // kept).
    TAttenteProcesseur(std::function<int64_t()> AAttenteNs, std::function<int64_t()> AHorlogeNs);

    // Called on the thread measured.
    bool Court();

private:
    std::function<int64_t()> FAttenteNs;
    std::function<int64_t()> FHorlogeNs;
    int64_t FDebutFenetre = -1;
    // The figure read at the window's start; below 0: none (not read yet, or the read failed).
    int64_t FAttenteDebut = -1;
    int64_t FCourtJusqua = std::numeric_limits<int64_t>::min();
};

} // namespace orv
