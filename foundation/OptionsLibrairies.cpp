#include "foundation/OptionsLibrairies.h"

TypeOptionsLibrairies OptionsLibrairies;

void InitialiserOptionsLibrairies()
{
    OptionsLibrairies = OptionsLibrairiesParDefaut;
}
