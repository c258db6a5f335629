#include "foundation/EnsembleString.h"

template class TypeEnsemble<QString, TraitsListeString>;
