#include "foundation/AssociationCardinalCardinal.h"

template class TAssociationGenerique<uint32_t, uint32_t, TraitsListeCardinal, TraitsListeCardinal>;
