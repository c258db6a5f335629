/*
 * Compiles the signed 32-bit list here once, for the header's extern declaration.
 */
#include "foundation/ListeInteger.h"

namespace orv {

template class TypeListe<int32_t, TraitsListeInteger>;

} // namespace orv
