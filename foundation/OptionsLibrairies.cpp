/*
 * Holds the live library options and sets them to the defaults.
 */
#include "foundation/OptionsLibrairies.h"

namespace orv {

TypeOptionsLibrairies OptionsLibrairies;

void InitialiserOptionsLibrairies()
{
    OptionsLibrairies = OptionsLibrairiesParDefaut;
}

} // namespace orv
