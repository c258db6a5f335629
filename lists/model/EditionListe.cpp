// Row creation and cell modification: the list owns no editor, it drives the columns' edit
// procedures cell after cell. A creation walks the edit order on the creation line, pass after
// pass while the screen wants another row; a modification walks the display positions from the
// double-clicked cell, as the key that ended each input says.

#include "lists/model/ZubStringList.h"

#include <algorithm>
#include <cstdlib>

namespace orv {

namespace {

// Restores what an edit procedure may leave behind when it raises: the procedure's flag and,
// given, the rest of the step (hints, the cell under edit); the editing state itself when the
// sequence does not end normally, so that Enter is not swallowed afterwards.
class TGardeEtatEdition
{
public:
    explicit TGardeEtatEdition(TZubStringList& AListe) : FListe(AListe), FExceptions(std::uncaught_exceptions()) {}
    ~TGardeEtatEdition()
    {
        if (std::uncaught_exceptions() > FExceptions)
            FListe.AbandonnerEdition();
    }
    TGardeEtatEdition(const TGardeEtatEdition&) = delete;
    TGardeEtatEdition& operator=(const TGardeEtatEdition&) = delete;

private:
    TZubStringList& FListe;
    int FExceptions;
};

} // namespace

TListCoord ContinuationParDefaut(bool ACreation, TypeToucheDeValidation AToucheFinale)
{
    using T = TypeToucheDeValidation;
    if (ACreation)
        switch (AToucheFinale) {
        case T::tvRetour:
        case T::tvTabulationAvant: return TListCoord{1, 0};
        default: return TListCoord{0, 0};
        }
    switch (AToucheFinale) {
    case T::tvRetour:
    case T::tvFlecheBas:
    case T::tvPageBas: return TListCoord{0, 1};
    case T::tvTabulationAvant:
    case T::tvFin:
    case T::tvFlecheDroite: return TListCoord{1, 0};
    case T::tvTabulationArriere:
    case T::tvDebut:
    case T::tvFlecheGauche: return TListCoord{-1, 0};
    case T::tvFlecheHaut:
    case T::tvPageHaut: return TListCoord{0, -1};
    default: return TListCoord{0, 0};
    }
}

bool TZubStringList::EditableALaPosition(int32_t ARangAffiche) const
{
    const TInfoColonne* colonne = GetColParRangAffiche(ARangAffiche);
    return colonne != nullptr && colonne->EditableAvecProcedureEdition();
}

bool TZubStringList::SaisieALaPosition(int32_t ARangAffiche) const
{
    const TInfoColonne* colonne = GetColParRangAffiche(ARangAffiche);
    return EditableALaPosition(ARangAffiche) && !colonne->Coche;
}

TListCoord TZubStringList::CelluleModificationClavier() const
{
    // The current column when it opens an input, else the first one that does: a key has no
    // pressed column to search from, and never toggles a check cell's mark.
    TListCoord cellule = TZubCustomAbstractList::CelluleModificationClavier();
    if (SaisieALaPosition(cellule.X + 1))
        return cellule;
    for (int32_t p = FixedCols() + 1; p <= ColCount(); ++p)
        if (SaisieALaPosition(p))
            return TListCoord{p - 1, cellule.Y};
    return TListCoord{-1, cellule.Y};
}

void TZubStringList::AbandonnerEdition()
{
    FCelluleEdition = TListCoord{-1, -1};
    EditionEnCours = false;
    BlanchirCellule(-1, -1);
    SuspendreBulles(true);
    QuitterEtatEdition();
}

void TZubStringList::LancerCreation(const TListCoord& ACellule)
{
    if (NombreColonnes() == 0) {
        TZubDrawAbstractList::LancerCreation(ACellule);
        return;
    }
    if (!CreationAcceptee(ACellule))
        return;
    const TListCoord note = Courant();
    const int32_t ligne = ACellule.Y;
    EntrerEtatEdition(OperationCreation);
    TGardeEtatEdition garde(*this);
    bool continuer = true;
    while (continuer) {
        ToutDeselectionner();
        int32_t position = 1;
        int32_t colonneGrille = ACellule.X;
        bool edite = false;
        while (continuer && position >= 1 && position <= NombreColonnes() &&
               GetColParNum(FOrdreEdition[size_t(position - 1)]) != nullptr) {
            TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
            TInfoColonne& colonne = *GetColParNum(FOrdreEdition[size_t(position - 1)]);
            const int32_t rangAffiche = GetRangAfficheColParNum(colonne.Numero);
            if (rangAffiche > 0 && colonne.EditableAvecProcedureEdition()) {
                colonneGrille = rangAffiche - 1;
                DeplacerCourant(colonneGrille, ligne, true, true);
                // The creation line is a fixed row: only the column is brought into view.
                RendreVisible(TListCoord{colonneGrille, TopRow()});
                BlanchirCellule(colonneGrille, ligne);
                EditionEnCours = true;
                EditerCellule(colonne, colonneGrille, ligne, touche, continuer);
                EditionEnCours = false;
                BlanchirCellule(-1, -1);
                edite = true;
            }
            if (continuer) {
                TListCoord decalage;
                ContinuerEdition(TListCoord{colonneGrille, ligne}, touche, decalage);
                position += decalage.X;
            }
        }
        if (!edite)
            continuer = false;
        if (continuer)
            continuer = TerminerCreation();
        const TListCoord remis{std::clamp(note.X, 0, std::max(0, ColCount() - 1)),
                               std::clamp(note.Y, 0, std::max(0, RowCount() - 1))};
        DeplacerCourant(remis.X, remis.Y, true, true);
        RendreVisible(remis);
    }
    TerminerEdition();
    QuitterEtatEdition();
    InvaliderLigne(ligne);
}

void TZubStringList::LancerModification(const TListCoord& ACellule)
{
    if (NombreColonnes() == 0) {
        TZubDrawAbstractList::LancerModification(ACellule);
        return;
    }
    if (!DebuterModification(ACellule))
        return;
    TGardeEtatEdition garde(*this);
    int32_t position = ACellule.X + 1;
    int32_t ligne = ACellule.Y;
    bool continuer = EditableALaPosition(position);
    // The search lands on inputs only: the check cell it would find is not the one clicked.
    if (!continuer && RechercheColonneEditable) {
        for (int32_t p = position + 1; p <= ColCount() && !continuer; ++p)
            if (SaisieALaPosition(p)) {
                position = p;
                continuer = true;
            }
        for (int32_t p = position - 1; p >= 1 && !continuer; --p)
            if (SaisieALaPosition(p)) {
                position = p;
                continuer = true;
            }
    }
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
    while (continuer) {
        const int32_t colonneGrille = position - 1;
        DeplacerCourant(colonneGrille, ligne, true, true);
        BlanchirCellule(colonneGrille, ligne);
        TInfoColonne& colonne = *GetColParRangAffiche(position);
        EditionEnCours = true;
        SuspendreBulles(false);
        FCelluleEdition = TListCoord{colonneGrille, ligne};
        EditerCellule(colonne, colonneGrille, ligne, touche, continuer);
        FCelluleEdition = TListCoord{-1, -1};
        EditionEnCours = false;
        BlanchirCellule(-1, -1);
        SuspendreBulles(true);
        if (continuer) {
            TListCoord decalage;
            ContinuerEdition(TListCoord{colonneGrille, ligne}, touche, decalage);
            TListCoord suivante{colonneGrille + decalage.X, ligne + decalage.Y};
            continuer =
                suivante.X >= 0 && suivante.X < ColCount() && suivante.Y >= FixedRows() && suivante.Y < RowCount();
            // The key that ended the input carries it on to inputs only, never into a check
            // cell's procedure: only a click aimed at a mark changes it.
            if (continuer && decalage.X != 0) {
                if (std::abs(decalage.X) == 1) {
                    // One step: on to the next input that way.
                    continuer = false;
                    for (int32_t g = suivante.X; g >= 0 && g < ColCount(); g += decalage.X)
                        if (SaisieALaPosition(g + 1)) {
                            suivante.X = g;
                            continuer = true;
                            break;
                        }
                } else
                    continuer = SaisieALaPosition(suivante.X + 1);
            } else if (continuer)
                continuer = SaisieALaPosition(suivante.X + 1);
            if (continuer) {
                position = suivante.X + 1;
                ligne = suivante.Y;
            }
        }
        if (continuer) {
            TypeEnsembleCardinal seule;
            seule.Add(uint32_t(LigneDonnee(ligne)));
            AffecterSelection(seule);
            DeplacerCourant(position - 1, ligne, true, true);
            AfficherSelection();
            NotifierSelection();
        } else
            TerminerEdition();
    }
    QuitterEtatEdition();
    if (OnDblClick)
        OnDblClick(*this);
}

} // namespace orv
