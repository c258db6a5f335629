/*
 * Keeps number translations in two levels: a text key leads to a map from one cardinal to another,
 * and that map is made at the first addition under the key. Additions and lookups all reach it
 * through Carte, and the variants taking a table only turn its class name into the key. A lookup
 * that finds no map creates none.
 */
#include "userbase/TranslateurCle.h"

namespace orv {

TAssociationCardinalCardinal* TTranslateurCle::Carte(const QString& ACle) const
{
    // The cast is unchecked, so nothing but TAssociationCardinalCardinal may be stored under a
    // key.
    return static_cast<TAssociationCardinalCardinal*>(GetValeur(ACle));
}

void TTranslateurCle::AjouterTraduction(const QString& ACle, uint32_t ANumero, uint32_t ANumeroTraduit)
{
    TAssociationCardinalCardinal* carte = Carte(ACle);
    if (!carte) {
        carte = Creer<TAssociationCardinalCardinal>(0u, false);
        SetValeur(ACle, carte);
    }
    carte->SetValeur(ANumero, ANumeroTraduit);
}

bool TTranslateurCle::ChercherTraduction(const QString& ACle, uint32_t ANumero, uint32_t& ANumeroTraduit) const
{
    const TAssociationCardinalCardinal* carte = Carte(ACle);
    // Existence is asked before the value is read, so a number translated to 0 still counts as
    // found.
    if (!carte || !carte->Existe(ANumero))
        return false;
    ANumeroTraduit = carte->GetValeur(ANumero);
    return true;
}

bool TTranslateurCle::Traduire(const QString& ACle, uint32_t& ANumero) const
{
    uint32_t traduit = 0;
    if (!ChercherTraduction(ACle, ANumero, traduit))
        return false;
    ANumero = traduit;
    return true;
}

void TTranslateurCle::AjouterTraductionClasse(const TObject& ATable, uint32_t ANumero, uint32_t ANumeroTraduit)
{
    AjouterTraduction(ATable.ClassName(), ANumero, ANumeroTraduit);
}

bool TTranslateurCle::TraduireClasse(const TObject& ATable, uint32_t& ANumero) const
{
    return Traduire(ATable.ClassName(), ANumero);
}

} // namespace orv
