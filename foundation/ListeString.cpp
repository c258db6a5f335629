#include "foundation/ListeString.h"

template class TypeListe<QString, TraitsListeString>;
