#include "foundation/EnsembleInteger.h"

template class TypeEnsemble<int32_t, TraitsListeInteger>;
