#pragma once
// Associations from strings (UTF-16 code-unit order, case-sensitive) to objects, ordered by
// reference value; the default value is nil. The derived class may own its objects.

#include "foundation/AssociationGenerique.h"
#include "foundation/ListeObjet.h"
#include "foundation/ListeString.h"
#include "platform/rtl/Object.h"

#include <QString>

namespace orv {

extern template class TAssociationGenerique<QString, TObject*, TraitsListeString, TraitsListeObjet>;

class TAssociationStringObject_BASE
    : public TAssociationGenerique<QString, TObject*, TraitsListeString, TraitsListeObjet>
{
public:
    using TAssociationGenerique::TAssociationGenerique;
};

// Unique keys. An owner frees (Free) every object it lets go: removed, replaced, or still
// held when it is emptied or destroyed. With AOrdreValeurs one object may be held under
// several keys; it is freed when its last key lets it go.
class TAssociationStringObject : public TAssociationStringObject_BASE
{
public:
    TAssociationStringObject(bool AProprietaire, bool AOrdreValeurs)
        : TAssociationStringObject_BASE(nullptr, true, AProprietaire, AOrdreValeurs)
    {}
    ~TAssociationStringObject() override;

    void LibererValeur(TObject*& AValeur) override;
};

} // namespace orv
