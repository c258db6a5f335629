/*
 * Compiles the object reference list here once, for the header's extern declaration.
 */
#include "foundation/ListeObjet.h"

namespace orv {

template class TypeListe<TObject*, TraitsListeObjet>;

} // namespace orv
