#pragma once
// Lists of 32-bit unsigned values, in unsigned order; positions are read only.

#include "foundation/ListeGenerique.h"

struct TraitsListeCardinal
{
    static constexpr bool EcritureIndexee = false;
    static int Comparer(uint32_t X, uint32_t Y) { return X < Y ? -1 : (X > Y ? 1 : 0); }
    static bool Egal(uint32_t X, uint32_t Y) { return X == Y; }
};

using TypeListeCardinal = TypeListe<uint32_t, TraitsListeCardinal>;
extern template class TypeListe<uint32_t, TraitsListeCardinal>;
