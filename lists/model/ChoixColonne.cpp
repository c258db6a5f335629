/*
 * Owns the columns of a list, finds them by content number, gives them display ranks and picks the
 * title that fits a cell.
 */
#include "lists/model/ChoixColonne.h"

#include <algorithm>

namespace orv {

TColonne& TListeColonnes::Ajouter(std::unique_ptr<TColonne> AColonne)
{
    FColonnes.push_back(std::move(AColonne));
    return *FColonnes.back();
}

TColonne* TListeColonnes::ParNumero(int32_t ANumero) const
{
    const auto it = std::find_if(FColonnes.begin(), FColonnes.end(),
                                 [ANumero](const std::unique_ptr<TColonne>& C) { return C->Numero == ANumero; });
    return it == FColonnes.end() ? nullptr : it->get();
}

void TListeColonnes::RenumeroterRangs(const std::vector<int32_t>& AColonnes)
{
    // A number with no column still uses up its rank: {7, 99, 3} without a column 99 gives ranks 1
    // and 3.
    for (size_t i = 0; i < AColonnes.size(); ++i)
        if (TColonne* c = ParNumero(AColonnes[i]))
            c->Rang = int32_t(i) + 1;
}

QString TitreColonneChoisie(const TColonne& AColonne, int32_t ALargeurCellule,
                            const std::function<int32_t(const QString&)>& ALargeurTexte)
{
    // In a 100-pixel cell a long name of 93 pixels stays, one of 94 gives way.
    if (ALargeurTexte && ALargeurTexte(AColonne.NomLong) >= ALargeurCellule - 6)
        return AColonne.NomCourt;
    return AColonne.NomLong;
}

} // namespace orv
