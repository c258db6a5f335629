/*
 * Reads time through one swappable clock pointer and measures gaps between day-based times.
 */
#include "network/HorlogeReseau.h"

#include <cmath>
#include <utility>

namespace orv {

namespace {
// Never deleted here: a clock must outlive its installation.
IHorlogeReseau* GHorloge = nullptr;
}

IHorlogeReseau* DefinirHorlogeReseau(IHorlogeReseau* AHorloge)
{
    return std::exchange(GHorloge, AHorloge);
}

TDateTime MaintenantReseau()
{
    return GHorloge ? GHorloge->Maintenant() : Now();
}

int64_t EcartMillisecondes(TDateTime ADebut, TDateTime AFin)
{
    // Half a day apart gives 43,200,000; negative when AFin is earlier.
    return std::llround((double(AFin) - double(ADebut)) * MSecsPerDay);
}

} // namespace orv
