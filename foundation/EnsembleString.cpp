/*
 * Instantiates the string set here, so that including units need not.
 */
#include "foundation/EnsembleString.h"

namespace orv {

template class TypeEnsemble<QString, TraitsListeString>;

} // namespace orv
