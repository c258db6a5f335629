/*
 * Compiles the string-to-cardinal template once, matching the header's extern declaration.
 */
#include "foundation/AssociationStringCardinal.h"

namespace orv {

template class TAssociationGenerique<QString, uint32_t, TraitsListeString, TraitsListeCardinal>;

} // namespace orv
