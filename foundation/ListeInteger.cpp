#include "foundation/ListeInteger.h"

template class TypeListe<int32_t, TraitsListeInteger>;
