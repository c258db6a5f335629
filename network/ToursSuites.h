#pragma once
// The turns of the calls whose rest runs on the loop (network/SuiteAppelService.h), shared by
// user: one turn at a time among all of them, the users served round robin, each user's calls
// round robin among themselves, and each turn due only after a pause as long as the loop paid
// for the turn before. A user's connections each sending such a call get one turn between them,
// not one each, and whatever else waits for the loop has it at least half the time. The pause
// is a timer in the loop's socket set: it holds no worker and blocks nothing, and tests that turn
// the socket set themselves (TBoucleSockets::Traiter) run the turns as the main loop does.
// Main thread only.

#include "platform/net/BoucleSockets.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

namespace orv {

class TToursSuites final : public IAbonneBoucleSockets
{
public:
    using TTour = std::function<void()>;

    TToursSuites();
    ~TToursSuites();
    TToursSuites(const TToursSuites&) = delete;
    TToursSuites& operator=(const TToursSuites&) = delete;

    // A turn of the user ACle's: run on the loop after the turns queued before it for others
    // and for his other calls, once the pause its turn before asked has passed. A turn that
    // queues its own next turn takes its place behind the others'.
    void Ajouter(uint64_t ACle, TTour ATour);
    // Loop time the turns cost outside themselves (their held notices sent, in a later pass):
    // the pause before the next turn grows by as much.
    void Compter(std::chrono::nanoseconds ADuree);
    size_t ToursEnAttente() const { return FNombre; }
    // The turns run so far.
    uint64_t ToursServis() const { return FServis; }

    void EvenementSocket(uint32_t AEvenements) override;

private:
    void Armer(std::chrono::nanoseconds ADelai);

    // Each user's turns in order, and the users in the order they are served.
    std::map<uint64_t, std::deque<TTour>> FParUtilisateur;
    std::deque<uint64_t> FUtilisateurs;
    size_t FNombre = 0;
    // What the loop paid for turns and no pause has made up yet.
    std::chrono::nanoseconds FDette{0};
    int FMinuterie = -1;
    uint64_t FCle = 0;
    bool FArmee = false;
    bool FEnCours = false;
    uint64_t FServis = 0;
};

} // namespace orv
