#include "foundation/AssociationClasseClasse.h"

template class TAssociationGenerique<TypeReferenceClasse, TypeReferenceClasse, TraitsReferenceClasse,
                                     TraitsReferenceClasse>;
