/*
 * Holds one process-wide byte and derives the language code from it through the masked getter.
 */
#include "controller/PaysDistribution.h"

#include "foundation/ChangementDeLangue.h"

namespace orv {

namespace {
// 0 until the unit's initialisation has run.
uint8_t GPaysDistribution = 0;
} // namespace

uint8_t GetPaysDistribution()
{
    // The top bit is stored but hidden here: 0x81 reads as 1, ITALIE.
    return GPaysDistribution & 0x7F;
}

void SetPaysDistribution(uint8_t APays)
{
    GPaysDistribution = APays;
}

QString GetCodeLanguePaysDistribution()
{
    return GetCodeLangue(GetPaysDistribution());
}

void InitialiserUnitePaysDistribution()
{
    GPaysDistribution = uint8_t(TypePaysDistribution::ITALIE);
}

} // namespace orv
