/*
 * Restarts one QTimer at each request, so that Lancer, supplied by descendants, runs once requests
 * have paused for the whole delay.
 */
#include "application/ActionDifferee.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace orv {

TActionDifferee::TActionDifferee(uint32_t aDelai) : FTimer(std::make_unique<QTimer>())
{
    SetDelaiAvantLancement(aDelai);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
        // A QTimer repeats by default: stopped first, it fires once per arming, and Lancer may arm
        // it again.
        FTimer->stop();
        Lancer();
    });
}

TActionDifferee::~TActionDifferee() = default;

uint32_t TActionDifferee::GetDelaiAvantLancement() const
{
    return uint32_t(FTimer->interval());
}

void TActionDifferee::SetDelaiAvantLancement(uint32_t ADelai)
{
    // A delay of 3000000000 becomes 2147483647 ms, not a negative interval.
    FTimer->setInterval(int(std::min<uint32_t>(ADelai, uint32_t(std::numeric_limits<int>::max()))));
}

void TActionDifferee::ArmerLancement()
{
    FTimer->stop();
    FTimer->start();
}

bool TActionDifferee::EstArmee() const
{
    return FTimer->isActive();
}

} // namespace orv
