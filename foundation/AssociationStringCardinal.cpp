#include "foundation/AssociationStringCardinal.h"

template class TAssociationGenerique<QString, uint32_t, TraitsListeString, TraitsListeCardinal>;
