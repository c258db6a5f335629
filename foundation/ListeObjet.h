#pragma once
// Lists of object references. The list never frees an object. The natural order is that of
// references (see TraitsListeReference); positions are read only.

#include "foundation/ListeGenerique.h"
#include "platform/rtl/Object.h"

#include <cstdint>

namespace orv {

using TraitsListeObjet = TraitsListeReference<TObject*, false>;
using TypeListeObjet = TypeListe<TObject*, TraitsListeObjet>;
extern template class TypeListe<TObject*, TraitsListeObjet>;

} // namespace orv
