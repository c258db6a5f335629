#pragma once
// Retries of a file that another program holds for a moment. They run on the main thread, which
// serves every connection, so all the pauses of one operation together stay within a short
// bound: the first pause is short (a holder that lets go at once is found at once) and each
// next one longer, until the bound is spent.

#include <chrono>

namespace orv {

// The clock and the pause of the retries. Tests put their own in place, to count the attempts
// and move time on without waiting.
struct IHorlogeEssais
{
    virtual std::chrono::steady_clock::time_point Maintenant() = 0;
    virtual void Attendre(std::chrono::milliseconds ADuree) = 0;

protected:
    ~IHorlogeEssais() = default;
};

// The clock of every retry from now on (nullptr: the system's); answers the previous one, nullptr
// for the system's. Meant for tests.
IHorlogeEssais* DefinirHorlogeEssais(IHorlogeEssais* AHorloge);

class TEssaisBornes
{
public:
    // The most one operation waits in all, from its first attempt.
    static constexpr std::chrono::milliseconds AttenteMaximale{100};
    static constexpr std::chrono::milliseconds PremierePause{5};

    // The time counts from here: made just before the first attempt.
    TEssaisBornes();

    // Pauses before the next attempt and answers true; answers false at once when the bound is
    // spent.
    bool AttendreEssaiSuivant();

private:
    IHorlogeEssais& FHorloge;
    std::chrono::steady_clock::time_point FLimite;
    std::chrono::milliseconds FPause = PremierePause;
};

} // namespace orv
