/*
 * Compiles the string list here once, for the header's extern declaration.
 */
#include "foundation/ListeString.h"

namespace orv {

template class TypeListe<QString, TraitsListeString>;

} // namespace orv
