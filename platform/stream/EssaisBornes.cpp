/*
 * Paces repeated tries with pauses that double, within a time limit fixed at construction, on a
 * clock that can be replaced.
 */
#include "platform/stream/EssaisBornes.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace orv {

namespace {

class THorlogeSysteme final : public IHorlogeEssais
{
public:
    std::chrono::steady_clock::time_point Maintenant() override { return std::chrono::steady_clock::now(); }
    // The one pause of the main thread: bounded by TEssaisBornes::AttenteMaximale for a whole
    // operation.
    void Attendre(std::chrono::milliseconds ADuree) override { std::this_thread::sleep_for(ADuree); }
};

THorlogeSysteme GHorlogeSysteme;
std::atomic<IHorlogeEssais*> GHorloge{nullptr};

IHorlogeEssais& Horloge()
{
    IHorlogeEssais* horloge = GHorloge.load(std::memory_order_acquire);
    return horloge ? *horloge : GHorlogeSysteme;
}

} // namespace

// Returns the former clock so the caller can put it back; null selects the system clock.
IHorlogeEssais* DefinirHorlogeEssais(IHorlogeEssais* AHorloge)
{
    return GHorloge.exchange(AHorloge, std::memory_order_acq_rel);
}

TEssaisBornes::TEssaisBornes() : FHorloge(Horloge()), FLimite(FHorloge.Maintenant() + AttenteMaximale) {}

bool TEssaisBornes::AttendreEssaiSuivant()
{
    // Less than one millisecond left rounds to 0 and ends the tries.
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(FLimite - FHorloge.Maintenant());
    if (reste.count() <= 0)
        return false;
    // Cut to the time left: a pause of 80 ms with 50 ms remaining waits 50.
    FHorloge.Attendre(std::min(FPause, reste));
    FPause *= 2;
    return true;
}

} // namespace orv
