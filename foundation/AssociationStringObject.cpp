/*
 * Instantiates the string-to-object template and frees owned objects through LibererValeur.
 */
#include "foundation/AssociationStringObject.h"

namespace orv {

template class TAssociationGenerique<QString, TObject*, TraitsListeString, TraitsListeObjet>;

TAssociationStringObject::~TAssociationStringObject()
{
    Vider(); // here, where LibererValeur still frees
}

void TAssociationStringObject::LibererValeur(TObject*& AValeur)
{
    TObject::Free(AValeur);
    // Clears the caller's slot, which would otherwise dangle.
    AValeur = nullptr;
}

} // namespace orv
