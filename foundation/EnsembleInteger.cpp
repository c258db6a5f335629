/*
 * Compiles the signed set's members once, for every includer of the header.
 */
#include "foundation/EnsembleInteger.h"

namespace orv {

template class TypeEnsemble<int32_t, TraitsListeInteger>;

} // namespace orv
