#include "foundation/ListeCardinal.h"

template class TypeListe<uint32_t, TraitsListeCardinal>;
