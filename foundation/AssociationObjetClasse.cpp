/*
 * Compiles the object-to-class association template once, for other units to link.
 */
#include "foundation/AssociationObjetClasse.h"

namespace orv {

template class TAssociationGenerique<TObject*, TypeReferenceClasse, TraitsListeObjet, TraitsReferenceClasse>;

} // namespace orv
