#pragma once
// Associations from class references to class references, ordered by reference value.

#include "foundation/AssociationGenerique.h"
#include "platform/rtl/Object.h"

namespace orv {

extern template class TAssociationGenerique<TypeReferenceClasse, TypeReferenceClasse, TraitsReferenceClasse,
                                            TraitsReferenceClasse>;

class TAssociationClasseClasse_BASE : public TAssociationGenerique<TypeReferenceClasse, TypeReferenceClasse,
                                                                   TraitsReferenceClasse, TraitsReferenceClasse>
{
public:
    using TAssociationGenerique::TAssociationGenerique;
};

// Default value the TObject class; unique keys; no value order; values not owned.
class TAssociationClasseClasse : public TAssociationClasseClasse_BASE
{
public:
    TAssociationClasseClasse() : TAssociationClasseClasse_BASE(TObject::Classe(), true, false, false) {}
};

} // namespace orv
