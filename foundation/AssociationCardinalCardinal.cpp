/*
 * Instantiates the unsigned-to-unsigned association once, for every user of its header.
 */
#include "foundation/AssociationCardinalCardinal.h"

namespace orv {

template class TAssociationGenerique<uint32_t, uint32_t, TraitsListeCardinal, TraitsListeCardinal>;

} // namespace orv
