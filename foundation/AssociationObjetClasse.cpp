#include "foundation/AssociationObjetClasse.h"

template class TAssociationGenerique<TObject*, TypeReferenceClasse, TraitsListeObjet, TraitsReferenceClasse>;
