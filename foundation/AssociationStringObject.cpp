#include "foundation/AssociationStringObject.h"

template class TAssociationGenerique<QString, TObject*, TraitsListeString, TraitsListeObjet>;

TAssociationStringObject::~TAssociationStringObject()
{
    Vider(); // here, where LibererValeur still frees
}

void TAssociationStringObject::LibererValeur(TObject*& AValeur)
{
    TObject::Free(AValeur);
    AValeur = nullptr;
}
