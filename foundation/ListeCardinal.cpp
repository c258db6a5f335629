/*
 * Compiles the unsigned 32-bit list here once; the header's extern declaration relies on it.
 */
#include "foundation/ListeCardinal.h"

namespace orv {

template class TypeListe<uint32_t, TraitsListeCardinal>;

} // namespace orv
