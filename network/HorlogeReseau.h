#pragma once
// The clock the network layer's delays read (the machine's local time unless a test puts its own
// in place), so that no test has to wait for a delay to pass.

#include "platform/rtl/DateTime.h"

#include <cstdint>

namespace orv {

struct IHorlogeReseau
{
    virtual TDateTime Maintenant() = 0;

protected:
    ~IHorlogeReseau() = default;
};

// The clock from now on (nullptr: the machine's); answers the previous one. Meant for tests.
IHorlogeReseau* DefinirHorlogeReseau(IHorlogeReseau* AHorloge);
TDateTime MaintenantReseau();

// AFin - ADebut in whole milliseconds, so that delays compare without the rounding of doubles.
int64_t EcartMillisecondes(TDateTime ADebut, TDateTime AFin);

} // namespace orv
