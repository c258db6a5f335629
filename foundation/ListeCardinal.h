#pragma once
// Lists of 32-bit unsigned values, in unsigned order; positions are read only.

#include "foundation/ListeGenerique.h"

namespace orv {

using TraitsListeCardinal = TraitsListeNumerique<uint32_t, false>;
using TypeListeCardinal = TypeListe<uint32_t, TraitsListeCardinal>;
extern template class TypeListe<uint32_t, TraitsListeCardinal>;

} // namespace orv
