#pragma once
// Lists of object references. The list never frees an object. The natural order compares the
// references as signed integers of their own width, so that two distinct objects never compare
// equal; positions are read only.

#include "foundation/ListeGenerique.h"
#include "platform/Object.h"

#include <cstdint>

struct TraitsListeObjet
{
    static constexpr bool EcritureIndexee = false;
    static int Comparer(TObject* X, TObject* Y)
    {
        const auto x = reinterpret_cast<intptr_t>(X);
        const auto y = reinterpret_cast<intptr_t>(Y);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    static bool Egal(TObject* X, TObject* Y) { return X == Y; }
};

using TypeListeObjet = TypeListe<TObject*, TraitsListeObjet>;
extern template class TypeListe<TObject*, TraitsListeObjet>;
