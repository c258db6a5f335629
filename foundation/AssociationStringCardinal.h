#pragma once
// Associations from strings to 32-bit unsigned values. Keys compare by UTF-16 code units:
// case-sensitive, without locale.

#include "foundation/AssociationGenerique.h"
#include "foundation/ListeCardinal.h"
#include "foundation/ListeString.h"

#include <QString>

namespace orv {

extern template class TAssociationGenerique<QString, uint32_t, TraitsListeString, TraitsListeCardinal>;

class TAssociationStringCardinal_BASE
    : public TAssociationGenerique<QString, uint32_t, TraitsListeString, TraitsListeCardinal>
{
public:
    using TAssociationGenerique::TAssociationGenerique;
};

// Unique keys; values not owned.
class TAssociationStringCardinal : public TAssociationStringCardinal_BASE
{
public:
    TAssociationStringCardinal(uint32_t ADefaut, bool AOrdreValeurs)
        : TAssociationStringCardinal_BASE(ADefaut, true, false, AOrdreValeurs)
    {}
};

} // namespace orv
