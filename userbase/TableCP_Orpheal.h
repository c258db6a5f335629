#pragma once
// The accounts of the maker's online service, to which users and groups may be linked. They
// are held sorted by state.

#include "foundation/MotDePasseChiffre.h"
#include "tables/memory/Xi.h"
#include "userbase/Type_EtatOrpheal.h"
#include "userbase/Types_BaseUtilisateurs.h"

namespace orv {

struct TypeOrpheal
{
    uint32_t Ident = 0;
    QString Email;
    TypeMotDePasseChiffre MotDePasse;
    QString Guid; // given by the online service once the account exists
    TypeEtatOrpheal Etat = TypeEtatOrpheal::ELE_DemandeCreation;
    QString Details;
    bool Synchronise = false;

    // The password as stored; see TComparaisonStockee.
    bool operator==(const TypeOrpheal& A) const;
};
ORV_DECRIRE_ENREGISTREMENT(TypeOrpheal, (Ident, Email, MotDePasse, Guid, Etat, Details, Synchronise))

inline bool TypeOrpheal::operator==(const TypeOrpheal& A) const
{
    return MemesChamps(*this, A, TComparaisonStockee());
}

// The record of a new article: every field zeroed, then marked synchronised.
void InitialiserArticle(TypeOrpheal& AArticle);

class TXiOrpheal_Base : public TXiClientServeur<TypeOrpheal>
{
public:
    TXiOrpheal_Base();

    TIndexComparaison<TypeOrpheal>* IndexEtat() const { return FIndexEtat; }

protected:
    TIndexComparaison<TypeOrpheal>* FIndexEtat = nullptr;
};

class TXiOrpheal : public TXiOrpheal_Base
{
public:
    void InitialiserEnregistrement(TypeOrpheal& AArticle) override { InitialiserArticle(AArticle); }
};

} // namespace orv
