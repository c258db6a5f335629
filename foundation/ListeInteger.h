#pragma once
// Lists of 32-bit signed values, in signed order; positions may be written.

#include "foundation/ListeGenerique.h"

struct TraitsListeInteger
{
    static constexpr bool EcritureIndexee = true;
    static int Comparer(int32_t X, int32_t Y) { return X < Y ? -1 : (X > Y ? 1 : 0); }
    static bool Egal(int32_t X, int32_t Y) { return X == Y; }
};

using TypeListeInteger = TypeListe<int32_t, TraitsListeInteger>;
extern template class TypeListe<int32_t, TraitsListeInteger>;
