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

// The calling thread's own scheduling (a niceness and a time slice are a thread's own on this
// system), as an unprivileged process may set them: False when the system refused.
// A thread whose work is long and can wait (a bulk copy, a decoding) yields to the others from
// the moment it is made: ANiceness above 0 is a smaller share, never given back without the right.
// A thread already nicer stays as it is.
bool CederPrioriteThread(int ANiceness);
// A thread that answers (the socket loop) runs as soon as it is woken rather than after the
// running thread's slice: a short slice (in nanoseconds) gives it the nearest deadline. Its
// share stays the same; the threads it starts afterwards get the system's slice. Ignored by a
// system whose scheduler has no slices of its own. 0: the system's slice again.
bool RaccourcirTrancheThread(uint64_t ANanosecondes);
// The calling thread's niceness and slice as the system says them (tests).
int NicenessThread();
uint64_t TrancheThread();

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
