#pragma once
// The bounds of one parameter's value, declared by the registry and kept to by the codec as it
// reads: apart from both, as each is the other's user.

#include "serialisation/BorneTextesLus.h"

#include <cstdint>

namespace orv {

// What the reader keeps to of one parameter's value, as the body would refuse it: a text longer
// than LongueurMaxTexte (0: no bound) is not decoded, a text of the bound plus one character
// stands in for it; an array of texts with ControleTableau (nil: none) is counted and checked
// element by element as it is read (TypeControleTableauTextes), no further than the element that
// makes it refused. A body that measures the text trimmed (SansBlancs) may take a text whose bytes
// are mostly blanks around it: that one is given trimmed, and stood in for only when the text
// between its blanks is too long.
struct TypeBornesParametreSoap
{
    int32_t LongueurMaxTexte = 0;
    bool SansBlancs = false;
    const TypeControleTableauTextes* ControleTableau = nullptr;
};

} // namespace orv
