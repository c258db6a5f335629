/*
 * Holds the explicit instantiation that the header's extern template declaration refers to.
 */
#include "foundation/EnsembleCardinal.h"

namespace orv {

template class TypeEnsemble<uint32_t, TraitsListeCardinal>;

} // namespace orv
