#pragma once
// The main thread owns the objects of the lower subsystems; some services answer only there.

#include <memory>
#include <thread>

namespace orv {

// Records the calling thread as the main thread (done by the platform's unit initialisation).
void EnregistrerThreadPrincipal();
std::thread::id MainThreadID();
bool EstThreadPrincipal();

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
