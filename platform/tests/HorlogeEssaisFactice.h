#pragma once
// A clock of retries that waits for nothing: time moves on by the pauses asked and by what a
// test adds, and each pause is noted. In place for the object's lifetime.

#include "platform/stream/EssaisBornes.h"

#include <functional>
#include <numeric>
#include <vector>

namespace orv {

class THorlogeEssaisFactice final : public IHorlogeEssais
{
public:
    THorlogeEssaisFactice() : FPrecedente(DefinirHorlogeEssais(this)) {}
    ~THorlogeEssaisFactice() { DefinirHorlogeEssais(FPrecedente); }
    THorlogeEssaisFactice(const THorlogeEssaisFactice&) = delete;
    THorlogeEssaisFactice& operator=(const THorlogeEssaisFactice&) = delete;

    std::chrono::steady_clock::time_point Maintenant() override { return FMaintenant; }
    void Attendre(std::chrono::milliseconds ADuree) override
    {
        Pauses.push_back(ADuree);
        FMaintenant += ADuree;
        if (ApresPause)
            ApresPause(Pauses.size());
    }
    // What an attempt takes.
    void Avancer(std::chrono::milliseconds ADuree) { FMaintenant += ADuree; }
    std::chrono::milliseconds TotalPauses() const
    {
        return std::accumulate(Pauses.begin(), Pauses.end(), std::chrono::milliseconds(0));
    }

    std::vector<std::chrono::milliseconds> Pauses;
    // Told after each pause, with the number of pauses so far.
    std::function<void(size_t)> ApresPause;

private:
    std::chrono::steady_clock::time_point FMaintenant{};
    IHorlogeEssais* FPrecedente;
};

} // namespace orv
