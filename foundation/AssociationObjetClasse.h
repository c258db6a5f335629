#pragma once
// Associations from objects to class references, both ordered by reference value. The
// association never frees a key object.

#include "foundation/AssociationGenerique.h"
#include "foundation/ListeObjet.h"
#include "platform/rtl/Object.h"

namespace orv {

extern template class TAssociationGenerique<TObject*, TypeReferenceClasse, TraitsListeObjet, TraitsReferenceClasse>;

class TAssociationObjetClasse_BASE
    : public TAssociationGenerique<TObject*, TypeReferenceClasse, TraitsListeObjet, TraitsReferenceClasse>
{
public:
    using TAssociationGenerique::TAssociationGenerique;
};

// Default value the TObject class; unique keys; no value order; values not owned.
class TAssociationObjetClasse : public TAssociationObjetClasse_BASE
{
public:
    TAssociationObjetClasse() : TAssociationObjetClasse_BASE(TObject::Classe(), true, false, false) {}
};

} // namespace orv
