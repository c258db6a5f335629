#pragma once
// Sorted sets of strings, in the order of the string lists: UTF-16 code units compared
// without locale, so that "A" and "a" are two elements and "A" comes first.

#include "foundation/EnsembleGenerique.h"
#include "foundation/ListeString.h"

namespace orv {

using TypeEnsembleString = TypeEnsemble<QString, TraitsListeString>;
extern template class TypeEnsemble<QString, TraitsListeString>;

} // namespace orv
