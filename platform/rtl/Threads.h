#pragma once
// The main thread owns the objects of the lower subsystems; some services answer only there.

#include <cstdint>
#include <memory>
#include <thread>

namespace orv {

// Records the calling thread as the main thread (done by the platform's unit initialisation).
void EnregistrerThreadPrincipal();
std::thread::id MainThreadID();
bool EstThreadPrincipal();

// Bulk work done for the loop's thread (a large frame's bytes read, inflated or deciphered, a
// large call's values copied or freed) runs below the loop's priority, so that on a busy machine
// the loop's turns do not wait for a core behind the work it handed off: the bulk work is what
// waits. A moderate step: the bulk threads still get about a third of a core's share against a
// thread at the loop's priority, so they progress on a machine that never idles, and a lock they
// hold is soon let go.
inline constexpr int EcartPrioriteTravauxDeFond = 5;

// Lowers the calling thread's own priority (its nice value, per thread on Linux) by
// EcartPrioriteTravauxDeFond, once, when a bulk thread starts. Where the system refuses, the
// thread keeps the priority it had: nothing else depends on it.
void AbaisserPrioriteFilCourant();

// The slice the loop's thread asks of the scheduler: short, so that the loop, woken by a socket,
// goes before a thread of its weight that is part way through the system's default slice (about
// 3 ms; a client on the same cores, a build beside it) instead of waiting for that slice to end,
// once for every step of every login. Its share of the cores stays what its weight gives it: it
// only runs in shorter turns, which its turns are.
inline constexpr int TrancheBoucleMicrosecondes = 500;

// Asks the scheduler for TrancheBoucleMicrosecondes slices for the calling thread, once, when
// the loop's thread starts serving. Its nice value and policy are kept; a thread under another
// policy than the ordinary one, or raised above the ordinary priority (set by an administrator),
// is left as it is, and so is a thread on a system that refuses: nothing else depends on it.
// Every thread and process started from the loop's thread afterwards (its helpers, started at
// their first use, the pools' threads, mail, printing, commands) starts at the system's slice:
// the scheduler resets it at their start (its reset-on-fork, which the loop's thread keeps from
// then on), so that the loop, woken, still goes before them (a woken thread preempts the
// running one only by a shorter slice than its own). The same reset would put a nice value
// below 0 back to 0 in them: that is why a raised thread is left as it is.
void RaccourcirTrancheFilCourant();
// The slice the scheduler gives the thread or process AFil (its system number; 0: the calling
// thread), in microseconds; 0 where unknown.
int TrancheFilMicrosecondes(int AFil = 0);
// Asks the scheduler for slices of AMicrosecondes (0: the system's default) for the calling
// thread under the ordinary policy, its nice value and its reset-on-fork kept. False where the
// thread is under another policy or the system refuses.
bool DemanderTrancheFilCourant(int AMicrosecondes);

// The time the calling thread has spent ready to run but waiting for a processor since it
// started (the scheduler's statistics of the thread), in nanoseconds; -1 where the system keeps
// none.
int64_t AttenteProcesseurFilCourantNs();

// The identity of a thread that stays unique for as long as it is kept (system thread
// identifiers are reused once a thread has ended), and tells whether that thread has ended:
// a thread counts as ended once its thread-exit clean-up has run.
class TIdentiteThread
{
public:
    TIdentiteThread() = default;
    static TIdentiteThread Courante();

    bool Terminee() const { return FJeton.expired(); }
    bool operator==(const TIdentiteThread& AAutre) const
    {
        return !FJeton.owner_before(AAutre.FJeton) && !AAutre.FJeton.owner_before(FJeton);
    }

private:
    std::weak_ptr<const void> FJeton;
};

} // namespace orv
