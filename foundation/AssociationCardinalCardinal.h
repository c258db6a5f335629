#pragma once
// Associations from 32-bit unsigned keys to 32-bit unsigned values, both in unsigned order.

#include "foundation/AssociationGenerique.h"
#include "foundation/ListeCardinal.h"

namespace orv {

extern template class TAssociationGenerique<uint32_t, uint32_t, TraitsListeCardinal, TraitsListeCardinal>;

class TAssociationCardinalCardinal_BASE
    : public TAssociationGenerique<uint32_t, uint32_t, TraitsListeCardinal, TraitsListeCardinal>
{
public:
    using TAssociationGenerique::TAssociationGenerique;
};

// Unique keys; values not owned.
class TAssociationCardinalCardinal : public TAssociationCardinalCardinal_BASE
{
public:
    TAssociationCardinalCardinal(uint32_t ADefaut, bool AOrdreValeurs)
        : TAssociationCardinalCardinal_BASE(ADefaut, true, false, AOrdreValeurs)
    {}
};

} // namespace orv
