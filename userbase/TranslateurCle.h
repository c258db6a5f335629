#pragma once
// Numbers of a received base turned into those of this program's base, one map per table: the
// key is the table's class name, the map goes from a received article number to the matching
// local one.

#include "foundation/AssociationCardinalCardinal.h"
#include "foundation/AssociationStringObject.h"

#include <QString>
#include <cstdint>

namespace orv {

class TTranslateurCle : public TAssociationStringObject
{
public:
    // Owns its maps.
    TTranslateurCle() : TAssociationStringObject(true, false) {}

    // A mapping already held for ANumero is replaced.
    void AjouterTraduction(const QString& ACle, uint32_t ANumero, uint32_t ANumeroTraduit);
    // False when the key has no map or its map lacks ANumero.
    bool ChercherTraduction(const QString& ACle, uint32_t ANumero, uint32_t& ANumeroTraduit) const;
    // Replaces ANumero by its translation when there is one; else leaves it.
    bool Traduire(const QString& ACle, uint32_t& ANumero) const;

    // The same, keyed by the class name of the table.
    void AjouterTraductionClasse(const TObject& ATable, uint32_t ANumero, uint32_t ANumeroTraduit);
    bool TraduireClasse(const TObject& ATable, uint32_t& ANumero) const;

private:
    TAssociationCardinalCardinal* Carte(const QString& ACle) const;
};

} // namespace orv
