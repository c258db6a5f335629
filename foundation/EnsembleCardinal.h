#pragma once
// Sorted sets of 32-bit unsigned values, in unsigned order.

#include "foundation/EnsembleGenerique.h"
#include "foundation/ListeCardinal.h"

namespace orv {

using TypeEnsembleCardinal = TypeEnsemble<uint32_t, TraitsListeCardinal>;
extern template class TypeEnsemble<uint32_t, TraitsListeCardinal>;

} // namespace orv
