#pragma once
// Sorted sets of 32-bit signed values.

#include "foundation/EnsembleGenerique.h"
#include "foundation/ListeInteger.h"

namespace orv {

using TypeEnsembleInteger = TypeEnsemble<int32_t, TraitsListeInteger>;
extern template class TypeEnsemble<int32_t, TraitsListeInteger>;

} // namespace orv
