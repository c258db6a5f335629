#pragma once
// The columns of a screen whose user moves and sizes them: what each column is, where it stands
// and how wide it is, kept so that the screen can store the user's choice and show it again.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

class TColonne
{
public:
    QString NomIdent;   // the column's key
    int32_t Numero = 0; // the content column
    QString NomLong;
    QString NomCourt;
    int32_t Rang = 0; // display position, from 1
    bool Visible = true;
    bool Cachee = false;
    int32_t Largeur = 0; // pixels
    int32_t LargeurParDefaut = 0;
    bool ToujoursVisible = false;
    int32_t OrdreEditable = 0;
};

class TListeColonnes
{
public:
    TColonne& Ajouter(std::unique_ptr<TColonne> AColonne);
    int32_t Count() const { return int32_t(FColonnes.size()); }
    TColonne& operator[](int32_t AIndex) const { return *FColonnes[size_t(AIndex)]; }
    // Nil when no column shows that content column.
    TColonne* ParNumero(int32_t ANumero) const;
    // Every column takes its display position among AColonnes (content columns in display
    // order), from 1; a column not displayed keeps its rank.
    void RenumeroterRangs(const std::vector<int32_t>& AColonnes);

private:
    std::vector<std::unique_ptr<TColonne>> FColonnes;
};

// The title a column shows in a cell of that width: its long name, or its short one when the
// long name would take the cell less its margins.
QString TitreColonneChoisie(const TColonne& AColonne, int32_t ALargeurCellule,
                            const std::function<int32_t(const QString&)>& ALargeurTexte);

} // namespace orv
