#pragma once

#include "platform/net/BoucleSockets.h"

#include <cstdint>
#include <functional>

namespace orv {

// Wakes the socket loop's thread from any thread: an eventfd in the loop's socket set whose
// readiness runs the owner's handler there. Wakes-ups given before the handler runs merge into
// one, so a producer signals only when its queue turns from empty to not empty.
class TReveilBoucle final : public IAbonneBoucleSockets
{
public:
    explicit TReveilBoucle(std::function<void()> AQuandReveille);
    ~TReveilBoucle();
    TReveilBoucle(const TReveilBoucle&) = delete;
    TReveilBoucle& operator=(const TReveilBoucle&) = delete;

    // Any thread.
    void Signaler();
    // The loop's thread, before it takes the queue the wake-up was for: a signal given after
    // this call wakes the loop again.
    void Vider();

    void EvenementSocket(uint32_t AEvenements) override;
    // Its wake-ups are the loop's own bookkeeping (TBoucleSockets::DeclarerInterne).
    void DeclarerInterne() { TBoucleSockets::Instance().DeclarerInterne(FCle); }

private:
    std::function<void()> FQuandReveille;
    int FEvenement = -1;
    uint64_t FCle = 0;
};

} // namespace orv
