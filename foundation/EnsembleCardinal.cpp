#include "foundation/EnsembleCardinal.h"

template class TypeEnsemble<uint32_t, TraitsListeCardinal>;
