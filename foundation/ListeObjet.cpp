#include "foundation/ListeObjet.h"

template class TypeListe<TObject*, TraitsListeObjet>;
