/*
 * Holds the column model of a grid list and keeps it in step with the grid that shows it. The list
 * owns the columns in creation order, and three number chains refer to them: the rank order
 * including hidden columns, the display order of the visible ones, and the editing order. A
 * column's number is its 1-based place in FColonnes, while grid indexes start at 0. Changes of
 * rank, visibility or width update the model and then go through ReorganiserColonnes, which pushes
 * column count and widths to the grid. In the other direction, ColumnMoved and ColWidthsChanged
 * copy grid changes back into the model. Drawing and editing turn a cell into a column and run the
 * procedures attached to it.
 */
#include "lists/model/ZubStringList.h"

#include "foundation/GestionMessageSimple.h"
#include "platform/text/Format.h"
#include "tables/memory/XiObj.h"

#include <algorithm>

namespace orv {

// Neither constructor sets the number or the link to the list; AjouterInfoColonne fills both in
// when the column is registered.
TInfoColonne::TInfoColonne(const QString& ANom, int32_t ALargeur, const QString& ADefaultHintCelluleTitre)
    : FDefaultHintCelluleTitre(ADefaultHintCelluleTitre), Nom(ANom), Largeur(ALargeur)
{}

TInfoColonne::TInfoColonne(const QString& ANom, int32_t ALargeur, int32_t ALargeurMM,
                           const QString& ADefaultHintCelluleTitre)
    : FDefaultHintCelluleTitre(ADefaultHintCelluleTitre), Nom(ANom), Largeur(ALargeur), LargeurMM(ALargeurMM)
{}

TCanvas* TInfoColonne::GetCanvasDessin() const
{
    // A column that has not been added to a list has no link to one, hence no canvas.
    return ZubStringList != nullptr ? ZubStringList->GetCanvasDessin() : nullptr;
}

// Does nothing without a procedure or before the column belongs to a list, because the procedure
// receives the list by reference.
void TInfoColonneCallbacks::DessinerCellule(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState)
{
    if (ProcedureDrawCell && ZubStringList != nullptr)
        ProcedureDrawCell(*ZubStringList, ACol, ARow, ARect, AState);
}

void TInfoColonneCallbacks::DessinerCelluleTitre(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState)
{
    if (ProcedureDrawCellTitre && ZubStringList != nullptr)
        ProcedureDrawCellTitre(*ZubStringList, ACol, ARow, ARect, AState);
}

void TInfoColonneCallbacks::DessinerCelluleCreation(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState)
{
    if (ProcedureDrawCellCreation && ZubStringList != nullptr)
        ProcedureDrawCellCreation(*ZubStringList, ACol, ARow, ARect, AState);
}

// Without a procedure both reference arguments keep the values the caller gave them, so the caller
// must set them before the call.
void TInfoColonneCallbacks::AppliquerProcedureEdition(int32_t ACol, int32_t ARow, TypeToucheDeValidation& AToucheFinale,
                                                      bool& AContinuerEdition)
{
    if (ProcedureEdition && ZubStringList != nullptr)
        ProcedureEdition(*ZubStringList, ACol, ARow, AToucheFinale, AContinuerEdition);
}

TZubStringList::TZubStringList() = default;

TZubStringList::~TZubStringList() = default;

// Gives a 0-based index in the rank chain, or -1 if the number is absent. GetRangColParNum relies
// on that -1 to turn absence into 0.
int32_t TZubStringList::IndexRang(int32_t ANumero) const
{
    const auto it = std::find(FChaineRangs.begin(), FChaineRangs.end(), ANumero);
    return it == FChaineRangs.end() ? -1 : int32_t(it - FChaineRangs.begin());
}

int32_t TZubStringList::IndexAffichage(int32_t ANumero) const
{
    const auto it = std::find(FChaineAffichage.begin(), FChaineAffichage.end(), ANumero);
    return it == FChaineAffichage.end() ? -1 : int32_t(it - FChaineAffichage.begin());
}

// Only warns: an empty or duplicate name is still accepted by the callers, so names are not
// guaranteed unique. ASauf leaves one column out of the comparison.
void TZubStringList::VerifierNom(const QString& ANom, int32_t ASauf) const
{
    QString avertissement;
    if (ANom.isEmpty())
        avertissement = ZubStringList_RS_NomVide();
    else
        for (const auto& colonne : FColonnes)
            if (colonne->Numero != ASauf && colonne->Nom == ANom) {
                avertissement = Format(ZubStringList_RS_NomExistant_S(), {ANom});
                break;
            }
    if (!avertissement.isEmpty())
        AfficherMessageSimple(true, avertissement, QString(), false, false, nullptr, TypeBoutonsMessage{}, GMS_Notice);
}

// Takes ownership of AInfo, which must not be null, and returns the number given to it. The new
// column goes last in the three chains and starts visible.
int32_t TZubStringList::AjouterInfoColonne(std::unique_ptr<TInfoColonne> AInfo)
{
    // The number must equal the position in FColonnes plus one, since GetColParNum and the direct
    // accesses to FColonnes compute the index from it.
    const int32_t numero = NombreColonnes() + 1;
    AInfo->Numero = numero;
    AInfo->ZubStringList = this;
    FColonnes.push_back(std::move(AInfo));
    FChaineAffichage.push_back(numero);
    FChaineRangs.push_back(numero);
    FOrdreEdition.push_back(numero);
    // The column already has this rank, so nothing moves; the call matters because it ends in
    // ReorganiserColonnes, which makes the grid show the column.
    SetRangColParNum(numero, numero);
    SetRightFixedCols(0);
    return numero;
}

std::unique_ptr<TInfoColonneCallbacks>
TZubStringList::CreerInfoColonneCallbacks(const QString& ANom, int32_t ALargeur, const QString& AHint,
                                          TZubEditCellProc AEdition, TZubDrawCellProc ACellule,
                                          TZubDrawCellProc ACreation, TZubDrawCellProc ATitre)
{
    // Numbers start at 1, so 0 excludes no column from the duplicate check.
    VerifierNom(ANom, 0);
    auto info = std::make_unique<TInfoColonneCallbacks>(ANom, ALargeur, AHint);
    info->ProcedureEdition = std::move(AEdition);
    info->ProcedureDrawCell = std::move(ACellule);
    info->ProcedureDrawCellCreation = std::move(ACreation);
    info->ProcedureDrawCellTitre = std::move(ATitre);
    return info;
}

int32_t TZubStringList::AjouterColonne(const QString& ANom, int32_t ALargeur, const QString& AHint,
                                       TZubEditCellProc AEdition, TZubDrawCellProc ACellule, TZubDrawCellProc ACreation,
                                       TZubDrawCellProc ATitre)
{
    return AjouterInfoColonne(CreerInfoColonneCallbacks(ANom, ALargeur, AHint, std::move(AEdition), std::move(ACellule),
                                                        std::move(ACreation), std::move(ATitre)));
}

// Destroys the columns, so pointers obtained from GetColParNum become invalid. The chains are
// emptied at the same time because their numbers are used as indexes into FColonnes without a
// check. The grid's column count is not changed here.
void TZubStringList::ViderColonnes()
{
    FColonnes.clear();
    FChaineRangs.clear();
    FChaineAffichage.clear();
    FOrdreEdition.clear();
}

// Returns a pointer that the list still owns, or null outside 1 to the number of columns. The -1
// of a failed name search therefore ends as null, which lets the methods taking a name chain
// straight into those taking a number.
TInfoColonne* TZubStringList::GetColParNum(int32_t ANumero) const
{
    if (ANumero < 1 || ANumero > NombreColonnes())
        return nullptr;
    return FColonnes[size_t(ANumero - 1)].get();
}

TInfoColonne* TZubStringList::GetColParRangAffiche(int32_t ARangAffiche) const
{
    return GetColParNum(GetNumColParRangAffiche(ARangAffiche));
}

int32_t TZubStringList::GetNumColParRangAffiche(int32_t ARangAffiche) const
{
    if (ARangAffiche < 1 || ARangAffiche > int32_t(FChaineAffichage.size()))
        return -1;
    return FChaineAffichage[size_t(ARangAffiche - 1)];
}

int32_t TZubStringList::GetNumColParRang(int32_t ARang) const
{
    if (ARang < 1 || ARang > int32_t(FChaineRangs.size()))
        return -1;
    return FChaineRangs[size_t(ARang - 1)];
}

// With duplicate names the first column created wins, whereas GetRangColParNom takes the first in
// rank order. If columns 1 and 2 share a name and the ranks are {2, 1}, this returns number 1,
// while the other returns rank 1, which is column 2.
int32_t TZubStringList::GetNumColParNom(const QString& ANom) const
{
    for (const auto& colonne : FColonnes)
        if (colonne->Nom == ANom)
            return colonne->Numero;
    return -1;
}

int32_t TZubStringList::GetRangColParNom(const QString& ANom) const
{
    for (size_t i = 0; i < FChaineRangs.size(); ++i)
        if (FColonnes[size_t(FChaineRangs[i] - 1)]->Nom == ANom)
            return int32_t(i) + 1;
    return -1;
}

// An unknown number gives 0 here, not the -1 that the searches by name return.
int32_t TZubStringList::GetRangColParNum(int32_t ANumero) const
{
    return IndexRang(ANumero) + 1;
}

int32_t TZubStringList::GetRangAfficheColParNum(int32_t ANumero) const
{
    return IndexAffichage(ANumero) + 1;
}

// Moves a column in the rank chain and, if it is visible, shifts it in the display chain past the
// visible columns it jumped over. A value of 0 means no change.
void TZubStringList::SetRangColParNum(int32_t ANumero, int32_t AValeur)
{
    // An unregistered number was read unchecked by the system; here it changes nothing.
    if (AValeur == 0 || GetColParNum(ANumero) == nullptr)
        return;
    const int32_t ancien = IndexRang(ANumero);
    // Out-of-range ranks go to the nearest end: with 5 columns, 99 becomes index 4 and -3 becomes
    // index 0.
    const int32_t cible = std::clamp(AValeur, 1, NombreColonnes()) - 1;
    if (cible != ancien) {
        FChaineRangs.erase(FChaineRangs.begin() + ancien);
        // The target is the final index, counted after the removal. Moving column 1 to rank 3 in
        // {1, 2, 3, 4} leaves {2, 3, 4}, then inserting at index 2 gives {2, 3, 1, 4}.
        FChaineRangs.insert(FChaineRangs.begin() + std::min(cible, int32_t(FChaineRangs.size())), ANumero);
        // A hidden column changes rank only; its new rank will decide its place when it is shown
        // again.
        const int32_t affichage = IndexAffichage(ANumero);
        if (affichage >= 0) {
            // The first visible column jumped over, walking back towards where it came from.
            const int32_t nouveau = IndexRang(ANumero);
            const int32_t pas = nouveau > ancien ? -1 : 1;
            int32_t repere = -1;
            // Only the ranks between the new place and the old one are searched. In the move above
            // with column 3 hidden, the display is {1, 2, 4}: index 1 holds the hidden 3 and is
            // skipped, index 0 holds column 2, at display position 1. The display becomes {2, 1,
            // 4}.
            for (int32_t i = nouveau + pas;
                 i >= 0 && i < int32_t(FChaineRangs.size()) && (pas < 0 ? i >= ancien : i <= ancien); i += pas) {
                const int32_t position = IndexAffichage(FChaineRangs[size_t(i)]);
                if (position >= 0) {
                    repere = position;
                    break;
                }
            }
            // If only hidden columns were jumped over, the visible order does not change.
            if (repere >= 0) {
                // At that column's former place: just after it when moving later (it moved up by
                // one), just before it when moving earlier.
                FChaineAffichage.erase(FChaineAffichage.begin() + affichage);
                FChaineAffichage.insert(FChaineAffichage.begin() + std::min(repere, int32_t(FChaineAffichage.size())),
                                        ANumero);
            }
        }
    }
    // Runs even when the rank is unchanged; AjouterInfoColonne depends on that to lay out a new
    // column.
    ReorganiserColonnes();
}

void TZubStringList::SetRangColParNom(const QString& ANom, int32_t AValeur)
{
    const int32_t numero = GetNumColParNom(ANom);
    if (numero > 0)
        SetRangColParNum(numero, AValeur);
}

int32_t TZubStringList::GetLargeurColParNum(int32_t ANumero) const
{
    if (const TInfoColonne* colonne = GetColParNum(ANumero))
        return colonne->Largeur;
    // A number without a column is read as a plain grid position, 1-based like the column numbers.
    return GetColWidths(ANumero - 1);
}

void TZubStringList::SetLargeurColParNum(int32_t ANumero, int32_t AValeur)
{
    if (TInfoColonne* colonne = GetColParNum(ANumero)) {
        if (colonne->Largeur != AValeur) {
            // The width is kept even for a hidden column and reaches the grid once it is shown.
            // LargeurMM is left alone here, unlike in ColWidthsChanged, which resets it.
            colonne->Largeur = AValeur;
            ReorganiserColonnes();
        }
    } else if (ANumero >= 1 && ANumero - 1 < ColCount())
        SetColWidths(ANumero - 1, AValeur);
}

int32_t TZubStringList::GetLargeurColParNom(const QString& ANom) const
{
    const int32_t numero = GetNumColParNom(ANom);
    return numero > 0 ? GetLargeurColParNum(numero) : GetColWidths(0);
}

void TZubStringList::SetLargeurColParNom(const QString& ANom, int32_t AValeur)
{
    const int32_t numero = GetNumColParNom(ANom);
    if (numero > 0)
        SetLargeurColParNum(numero, AValeur);
}

int32_t TZubStringList::GetLargeurColMMParNum(int32_t ANumero) const
{
    const TInfoColonne* colonne = GetColParNum(ANumero);
    return colonne != nullptr ? colonne->LargeurMM : 0;
}

void TZubStringList::SetLargeurColMMParNum(int32_t ANumero, int32_t AValeur)
{
    if (TInfoColonne* colonne = GetColParNum(ANumero))
        colonne->LargeurMM = AValeur;
}

QString TZubStringList::GetNomColParNum(int32_t ANumero) const
{
    const TInfoColonne* colonne = GetColParNum(ANumero);
    return colonne != nullptr ? colonne->Nom : QString();
}

void TZubStringList::SetNomColParNum(int32_t ANumero, const QString& AValeur)
{
    // The column's own number is excluded, so giving it the name it already has raises no
    // duplicate warning.
    VerifierNom(AValeur, ANumero);
    if (TInfoColonne* colonne = GetColParNum(ANumero)) {
        colonne->Nom = AValeur;
        ReorganiserColonnes();
    }
}

QString TZubStringList::GetNomColParRangAffiche(int32_t ARangAffiche) const
{
    const TInfoColonne* colonne = GetColParRangAffiche(ARangAffiche);
    return colonne != nullptr ? colonne->Nom : QString();
}

bool TZubStringList::GetColVisibleParNum(int32_t ANumero) const
{
    return GetColParNum(ANumero) != nullptr && IndexAffichage(ANumero) >= 0;
}

// Showing a column requires Autorisee to be true; hiding one removes it from the display chain but
// leaves its rank intact. Nothing is laid out again when the state is already the requested one.
void TZubStringList::SetColVisibleParNum(int32_t ANumero, bool AValeur)
{
    TInfoColonne* colonne = GetColParNum(ANumero);
    if (colonne == nullptr)
        return;
    const int32_t affichage = IndexAffichage(ANumero);
    if (AValeur) {
        if (affichage >= 0 || !colonne->Autorisee)
            return;
        // Right after the nearest visible column before it in rank order, or at the head.
        int32_t position = 0;
        // With ranks {1, 2, 3, 4} and display {1, 4}, showing column 3 skips hidden column 2,
        // finds column 1 at position 0 and inserts at 1, giving {1, 3, 4}.
        for (int32_t i = IndexRang(ANumero) - 1; i >= 0; --i) {
            const int32_t p = IndexAffichage(FChaineRangs[size_t(i)]);
            if (p >= 0) {
                position = p + 1;
                break;
            }
        }
        FChaineAffichage.insert(FChaineAffichage.begin() + position, ANumero);
    } else {
        if (affichage < 0)
            return;
        FChaineAffichage.erase(FChaineAffichage.begin() + affichage);
    }
    ReorganiserColonnes();
}

bool TZubStringList::GetColVisibleParNom(const QString& ANom) const
{
    return GetColVisibleParNum(GetNumColParNom(ANom));
}

void TZubStringList::SetColVisibleParNom(const QString& ANom, bool AValeur)
{
    SetColVisibleParNum(GetNumColParNom(ANom), AValeur);
}

bool TZubStringList::GetColDispoParNum(int32_t ANumero) const
{
    const TInfoColonne* colonne = GetColParNum(ANumero);
    return colonne != nullptr && colonne->Autorisee;
}

// Withdrawing a column also hides it, but making it available again does not show it: that takes a
// separate call to SetColVisibleParNum.
void TZubStringList::SetColDispoParNum(int32_t ANumero, bool AValeur)
{
    TInfoColonne* colonne = GetColParNum(ANumero);
    if (colonne == nullptr)
        return;
    colonne->Autorisee = AValeur;
    if (!AValeur)
        SetColVisibleParNum(ANumero, false);
}

bool TZubStringList::GetColDispoParNom(const QString& ANom) const
{
    return GetColDispoParNum(GetNumColParNom(ANom));
}

void TZubStringList::SetColDispoParNom(const QString& ANom, bool AValeur)
{
    SetColDispoParNum(GetNumColParNom(ANom), AValeur);
}

bool TZubStringList::GetColEditableParNum(int32_t ANumero) const
{
    const TInfoColonne* colonne = GetColParNum(ANumero);
    return colonne != nullptr && colonne->EditableAvecProcedureEdition();
}

bool TZubStringList::GetColEditableParNom(const QString& ANom) const
{
    return GetColEditableParNum(GetNumColParNom(ANom));
}

void TZubStringList::SetColEditableParNum(int32_t ANumero, bool AValeur)
{
    if (TInfoColonne* colonne = GetColParNum(ANumero))
        colonne->FEditable = AValeur;
}

void TZubStringList::SetColEditableParNom(const QString& ANom, bool AValeur)
{
    SetColEditableParNum(GetNumColParNom(ANom), AValeur);
}

void TZubStringList::SetColCocheParNum(int32_t ANumero, bool AValeur)
{
    if (TInfoColonne* colonne = GetColParNum(ANumero))
        colonne->Coche = AValeur;
}

void TZubStringList::SetOrdreEdition(int32_t ANumeroColonne, int32_t AOrdre)
{
    // An order below 1 has no place in the array: the system wrote before its start.
    if (AOrdre < 1 || FOrdreEdition.empty())
        return;
    // Overwrites the slot instead of inserting, so the number that was there is lost and one
    // column may appear twice until the other slots are set. Orders beyond the end use the last
    // slot: with 3 columns, order 7 writes index 2.
    FOrdreEdition[size_t(std::min(NombreColonnes(), AOrdre) - 1)] = ANumeroColonne;
}

// Rebuilds the grid's columns from the display chain. It must follow a change to that chain,
// because DrawCell matches grid index to chain position.
void TZubStringList::ReorganiserColonnes()
{
    // While this flag is set, ColWidthsChanged does not copy grid widths into the columns.
    // Otherwise half-applied widths could replace Largeur, clear LargeurMM and call the resize
    // handler.
    FMiseEnPageEnCours = true;
    try {
        // The count comes first so that the grid has a column for each width assigned below.
        SetColCount(int32_t(FChaineAffichage.size()));
        for (size_t g = 0; g < FChaineAffichage.size(); ++g)
            SetColWidths(int32_t(g), FColonnes[size_t(FChaineAffichage[g] - 1)]->Largeur);
    } catch (...) {
        // Left set after an exception, the flag would make later resizes by the user go
        // unrecorded.
        FMiseEnPageEnCours = false;
        throw;
    }
    FMiseEnPageEnCours = false;
}

// Finds the column under a horizontal position by adding up widths and line thicknesses from grid
// column 0. A negative position gives an empty name, and one past the end gives the last column.
QString TZubStringList::GetNomColParPosition(int32_t AX) const
{
    if (AX < 0 || ColCount() == 0)
        return QString();
    const TypeInfosDessin infos = CalculerInfosFixes();
    int32_t x = 0;
    if (BorderStyle() == TBorderStyle::bsSingle) {
        if (AX < 2)
            return GetNomColParRangAffiche(1);
        x = 2;
    }
    for (int32_t g = 0; g < ColCount(); ++g) {
        // With a single border, widths 50 and 30 and lines of 1, x goes from 2 to 53, then 84:
        // position 53 is still the first column and 54 is the second.
        x += GetColWidths(g) + infos.Horz.LargeurLigne;
        if (x >= AX)
            return GetNomColParRangAffiche(g + 1);
    }
    return GetNomColParRangAffiche(ColCount());
}

// Gives the first position belonging to a column, consistent with GetNomColParPosition: with the
// same border, widths 50 and 30 and lines of 1, the second column starts at 3 + 51 = 54. A hidden
// or unknown name runs through the loop and gives the position just after the last column, here
// 85.
int32_t TZubStringList::GetPositionColParNom(const QString& ANom) const
{
    const TypeInfosDessin infos = CalculerInfosFixes();
    int32_t position = BorderStyle() == TBorderStyle::bsSingle ? 3 : 1;
    for (int32_t g = 0; g < ColCount(); ++g) {
        if (GetNomColParRangAffiche(g + 1) == ANom)
            break;
        position += GetColWidths(g) + infos.Horz.LargeurLigne;
    }
    return position;
}

// A hint made only of spaces counts as none.
bool TZubStringList::ColonneAvecHint(int32_t ARangAffiche) const
{
    const TInfoColonne* colonne = GetColParRangAffiche(ARangAffiche);
    return colonne != nullptr && !colonne->HintCelluleTitre().trimmed().isEmpty();
}

void TZubStringList::SetHintColParRangAffiche(int32_t ARangAffiche, const QString& ATexte)
{
    if (TInfoColonne* colonne = GetColParRangAffiche(ARangAffiche))
        colonne->FDefaultHintCelluleTitre = ATexte.trimmed();
}

QString TZubStringList::GetHintCellule(int32_t ACol, int32_t ARow)
{
    QString hint;
    if (OnZubHint)
        hint = OnZubHint(*this, ACol, ARow);
    // The handler has priority; the column's title hint is used only when it returns nothing, and
    // whatever the row. ACol is a grid index, hence the + 1 to get a display rank. ColonneAvecHint
    // also guarantees that the column exists before it is dereferenced.
    if (hint.isEmpty() && ColonneAvecHint(ACol + 1))
        hint = GetColParRangAffiche(ACol + 1)->HintCelluleTitre();
    return hint;
}

void TZubStringList::ContinuerEdition(const TListCoord& ACellule, TypeToucheDeValidation AToucheFinale,
                                      TListCoord& AOffsetSuivant)
{
    // A handler replaces the default move completely, so it has to fill in AOffsetSuivant itself.
    if (SurContinuerEdition)
        SurContinuerEdition(*this, ACellule, AToucheFinale, AOffsetSuivant);
    else
        AOffsetSuivant = ContinuationParDefaut(OperationEnCours == OperationCreation, AToucheFinale);
}

void TZubStringList::TerminerEdition()
{
    if (SurTerminerEdition)
        SurTerminerEdition(*this);
}

bool TZubStringList::TerminerCreation()
{
    // Without a handler the creation is accepted.
    return SurTerminerCreation ? SurTerminerCreation(*this) : true;
}

// Carries a move made in the grid over to both chains. The indexes are 0-based display positions;
// outside the chain, only the invalidation and the base call take place.
void TZubStringList::ColumnMoved(int32_t AFrom, int32_t ATo)
{
    if (!FChaineAffichage.empty() && AFrom >= 0 && ATo >= 0 && AFrom < int32_t(FChaineAffichage.size()) &&
        ATo < int32_t(FChaineAffichage.size())) {
        const int32_t numero = FChaineAffichage[size_t(AFrom)];
        FChaineAffichage.erase(FChaineAffichage.begin() + AFrom);
        FChaineAffichage.insert(FChaineAffichage.begin() + ATo, numero);
        // The rank follows what the user did: just after the column now shown before it.
        FChaineRangs.erase(FChaineRangs.begin() + IndexRang(numero));
        // Computed after the removal, so that the index fits the shortened chain. With ranks {1,
        // 2, 3, 4} and column 3 hidden, moving the first shown column to index 1 gives display {2,
        // 1, 4}; column 1 goes right after 2, and the ranks become {2, 1, 3, 4}.
        const int32_t position = ATo == 0 ? 0 : IndexRang(FChaineAffichage[size_t(ATo - 1)]) + 1;
        FChaineRangs.insert(FChaineRangs.begin() + position, numero);
    }
    InvaliderListe();
    TZubDrawAbstractList::ColumnMoved(AFrom, ATo);
}

void TZubStringList::RowMoved(int32_t AFrom, int32_t ATo)
{
    InvaliderListe();
    TZubDrawAbstractList::RowMoved(AFrom, ATo);
}

// Picks the column from the display chain and runs its creation, title or ordinary procedure. The
// base drawing follows, and runs alone when the index has no column.
void TZubStringList::DrawCell(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState)
{
    if (ACol >= 0 && ACol < int32_t(FChaineAffichage.size())) {
        TInfoColonne& colonne = *FColonnes[size_t(FChaineAffichage[size_t(ACol)] - 1)];
        try {
            if (EstLigneCreation(ARow)) {
                // The procedure can alter its rectangle; working on a copy keeps ARect intact for
                // the base drawing. In the other two cases such changes do reach it.
                QRect copie = ARect;
                colonne.DessinerCelluleCreation(ACol, ARow, copie, AState);
            } else if (ARow < FixedRows())
                colonne.DessinerCelluleTitre(ACol, ARow, ARect, AState);
            else
                colonne.DessinerCellule(ACol, ARow, ARect, AState);
        } catch (const EExceptionArticleInexistant&) {
            // A record gone from its table since the screen counted its rows: the cell stays
            // empty and the paint goes on.
            if (TCanvas* canvas = GetCanvasDessin())
                canvas->FillRect(ARect);
            // Leaving here skips the base drawing for the erased cell. Other exception types are
            // not caught and go up to the caller.
            return;
        }
    }
    TZubDrawAbstractList::DrawCell(ACol, ARow, ARect, AState);
}

// Records widths changed in the grid itself. The loop stops at the shorter of the display chain
// and the grid, since the two counts can differ.
void TZubStringList::ColWidthsChanged()
{
    if (!FMiseEnPageEnCours && !FChaineAffichage.empty())
        for (size_t g = 0; g < FChaineAffichage.size() && int32_t(g) < ColCount(); ++g) {
            TInfoColonne& colonne = *FColonnes[size_t(FChaineAffichage[g] - 1)];
            const int32_t largeur = GetColWidths(int32_t(g));
            if (largeur != colonne.Largeur) {
                colonne.Largeur = largeur;
                // The millimetre width no longer matches the new width, so it is cleared. Both
                // fields are updated before the handler runs, which lets it read the new values.
                colonne.LargeurMM = 0;
                if (SurTailleColonneChangee)
                    SurTailleColonneChangee(*this, colonne.Numero);
            }
        }
    TZubDrawAbstractList::ColWidthsChanged();
}

void TZubStringList::EditerCellule(TInfoColonne& AColonne, int32_t ACol, int32_t ARow,
                                   TypeToucheDeValidation& AToucheFinale, bool& AContinuerEdition)
{
    // The column decides what editing means; for a TInfoColonneCallbacks this runs its
    // ProcedureEdition, if it has one.
    AColonne.AppliquerProcedureEdition(ACol, ARow, AToucheFinale, AContinuerEdition);
}

} // namespace orv
