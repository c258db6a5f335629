/*
 * Holds the single instantiation that the header's extern template declaration relies on.
 */
#include "foundation/AssociationClasseClasse.h"

namespace orv {

template class TAssociationGenerique<TypeReferenceClasse, TypeReferenceClasse, TraitsReferenceClasse,
                                     TraitsReferenceClasse>;

} // namespace orv
