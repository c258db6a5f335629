#pragma once
// The country the program is distributed in: one process-wide byte, set at start-up, whose low
// seven bits name the country. Its language code names folders and language choices.

#include <QString>
#include <cstdint>

namespace orv {

enum class TypePaysDistribution : uint8_t { FRANCE, ITALIE, BELGIQUE, SUISSE, PAYSBAS, ALLEMAGNE, ANGLETERRE, MAROC };

// The low seven bits of the process-wide byte.
uint8_t GetPaysDistribution();
void SetPaysDistribution(uint8_t APays);
// "fr", "it", "be", "ch", "ne", "al", "en", "ar" in the enumeration's order; empty beyond.
QString GetCodeLanguePaysDistribution();

// Unit initialisation: the program's country.
void InitialiserUnitePaysDistribution();

} // namespace orv
