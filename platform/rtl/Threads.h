#pragma once
// The main thread owns the objects of the lower subsystems; some services answer only there.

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
// policy than the ordinary one (set by an administrator) is left as it is, and so is a thread on
// a system that refuses: nothing else depends on it.
void RaccourcirTrancheFilCourant();
// The slice the scheduler gives the calling thread, in microseconds; 0 where unknown (tests).
int TrancheFilCourantMicrosecondes();
// A thread inherits the slice of the thread that starts it, and the loop starts its helpers (the
// workers, readers, senders, the trim, the HTTP listener, the pool's SOAP readers) after it
// serves: each takes the system's slice back at its start, so that the loop, woken, still goes
// before them (a woken thread preempts the running one only by a shorter slice than its own).
// Only the loop's slice is given back: one an administrator set for the whole process stays.
void RendreTrancheSystemeFilCourant();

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
