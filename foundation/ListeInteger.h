#pragma once
// Lists of 32-bit signed values, in signed order; positions may be written.

#include "foundation/ListeGenerique.h"

namespace orv {

using TraitsListeInteger = TraitsListeNumerique<int32_t, true>;
using TypeListeInteger = TypeListe<int32_t, TraitsListeInteger>;
extern template class TypeListe<int32_t, TraitsListeInteger>;

} // namespace orv
