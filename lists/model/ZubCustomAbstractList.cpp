/*
 * Lays out, scrolls, paints and hit-tests a grid of fixed, scrolling and right-pinned cells, and
 * carries out column sizing and column or row moves by mouse. CalculerInfosFixes and
 * CalculerInfosDessin rebuild the geometry from the counts, the extents and FHautGauche at each
 * call, and painting, hit tests and RectangleBloc share it. Setters that alter the layout go on to
 * MettreAJourDefilement, which brings FHautGauche back into range. FFenetre, which may be null,
 * receives repaints, scrolls and bar positions. FEtatGrille holds a drag from press to release.
 * TZubDrawAbstractList hands the overridable steps to event handlers.
 */
#include "lists/model/ZubCustomAbstractList.h"

#include "platform/graphique/CouleursSysteme.h"
#include "platform/text/Format.h"
#include "skin/model/ReglesSaisie.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The count past which an extent array would not fit the system's array of the grid.
constexpr int32_t NombreEtenduesMax = 0x7FFFFFD;

// AValeur * ANumerateur / ADenominateur rounded to the nearest, as the system's MulDiv.
int32_t MulDivListe(int32_t AValeur, int32_t ANumerateur, int32_t ADenominateur)
{
    // The product is taken in 64 bits because two 32-bit factors can overflow 32. Half the divisor
    // is added on the positive side before dividing, so halves round away from zero: 7 * 1 / 2
    // gives (7 + 1) / 2 = 4, and -7 gives -4. ADenominateur must not be 0.
    int64_t produit = int64_t(AValeur) * ANumerateur;
    int64_t diviseur = ADenominateur;
    if (diviseur < 0) {
        produit = -produit;
        diviseur = -diviseur;
    }
    return int32_t(produit >= 0 ? (produit + diviseur / 2) / diviseur : -((-produit + diviseur / 2) / diviseur));
}

// Because this does not return, the range checks below stand as plain guards: the code after them
// can count on a valid index or count.
[[noreturn]] void LeverListe(const QString& AMessage)
{
    throw EInvalidListOperation(AMessage);
}

} // namespace

TZubCustomAbstractList::TZubCustomAbstractList()
    : FColor(clWindow), FFixedColor(clBtnFace), FCouleurSelection(clHighlight), FCouleurFond(clWindow)
{
    Font = QFont(QStringLiteral("Arial"), 8);
    // Until SetTaille is called, the size is what the default columns and rows take, grid lines
    // not counted.
    FLargeur = FColCount * FDefaultColWidth;
    FHauteur = FRowCount * FDefaultRowHeight;
    // This has to follow the fixed counts, since the first scrolling cell is the one just past
    // them.
    InitialiserPositions();
}

TZubCustomAbstractList::~TZubCustomAbstractList() = default;

// The window is borrowed: nothing here deletes it, so it must stay alive while attached, or be
// detached with null. Without one, TailleClient works from FLargeur and FHauteur, and repaint
// requests are dropped.
void TZubCustomAbstractList::SetFenetre(IFenetreListe* AFenetre)
{
    FFenetre = AFenetre;
}

void TZubCustomAbstractList::SetTaille(int32_t ALargeur, int32_t AHauteur)
{
    FLargeur = std::max(0, ALargeur);
    FHauteur = std::max(0, AHauteur);
    // The room has changed, so the bars and possibly the first visible cell must follow it.
    MettreAJourDefilement();
}

QSize TZubCustomAbstractList::TailleClient() const
{
    if (FFenetre != nullptr)
        return FFenetre->TailleClient();
    // Without a window the border is counted as 2 pixels on each side: a control 100 wide leaves a
    // client of 96, and one narrower than its border leaves 0.
    const int bord = FBorderStyle == TBorderStyle::bsSingle ? 4 : 0;
    return QSize(std::max(0, FLargeur - bord), std::max(0, FHauteur - bord));
}

// --- Virtual operations ---

bool TZubCustomAbstractList::AvecEdition() const
{
    return (FZubOptions & (AvecCreation | AvecModification)) != 0;
}

bool TZubCustomAbstractList::Creation()
{
    // With no handler nothing can be created, so the answer is false, unlike the Requete methods,
    // where a missing handler means yes.
    return SurCreation ? SurCreation(*this) : false;
}

void TZubCustomAbstractList::Modification()
{
    if (SurModification)
        SurModification(*this);
}

void TZubCustomAbstractList::Suppression()
{
    if (SurSuppression)
        SurSuppression(*this);
}

bool TZubCustomAbstractList::RequeteSuppression(const TListCoord& ACellule)
{
    // The option and the cell are tested before the handler is asked, so a handler hears of cells
    // outside the fixed rows and columns and can only narrow what the options grant.
    if ((FZubOptions & AvecSuppression) == 0 || ACellule.Y < FFixedRows || ACellule.X < FFixedCols)
        return false;
    return SurRequeteSuppression ? SurRequeteSuppression(*this, ACellule) : true;
}

bool TZubCustomAbstractList::RequeteDeplacement(const TListCoord& ACellule)
{
    if ((FZubOptions & AvecDeplacement) == 0 || ACellule.Y < FFixedRows || ACellule.X < FFixedCols)
        return false;
    return SurRequeteDeplacement ? SurRequeteDeplacement(*this, ACellule) : true;
}

bool TZubCustomAbstractList::RequeteSelection(const TListCoord& ACellule)
{
    // While a cell is edited the selection stays: an open input is validated first.
    if (EditionEnCours) {
        TerminerSaisieEnCours(false);
        return false;
    }
    if ((FZubOptions & SansSelection) != 0 || ACellule.Y < FFixedRows)
        return false;
    // A fixed column refuses selection unless AvecSelectionFixedCol is set; fixed rows were
    // refused above whatever the options.
    if (ACellule.X < FFixedCols && (FZubOptions & AvecSelectionFixedCol) == 0)
        return false;
    return SurRequeteSelection ? SurRequeteSelection(*this, ACellule) : true;
}

bool TZubCustomAbstractList::RequeteCreation(const TListCoord& ACellule)
{
    // The row is the test here, not an option bit: EstLigneCreation tells whether the cell lies on
    // the row that creates.
    if (!EstLigneCreation(ACellule.Y))
        return false;
    return SurRequeteCreation ? SurRequeteCreation(*this, ACellule) : true;
}

bool TZubCustomAbstractList::RequeteModification(const TListCoord& ACellule)
{
    if ((FZubOptions & AvecModification) == 0)
        return false;
    return SurRequeteModification ? SurRequeteModification(*this, ACellule) : true;
}

void TZubCustomAbstractList::DrawCell(int32_t, int32_t, QRect&, TListZubDrawState) {}

// ADirection is a set of bits: 1 left, 2 right, 4 up, 8 down, so 9 moves one cell left and down.
// It is the anchor that moves, stretching the block from FCourant; the view itself does not
// scroll. Left and up stop at the first cell after the fixed ones, right and down at the last cell
// of the grid.
void TZubCustomAbstractList::TimedScroll(int32_t ADirection)
{
    TListCoord ancre = FAncre;
    if ((ADirection & 1) != 0 && ancre.X > FFixedCols)
        --ancre.X;
    if ((ADirection & 2) != 0 && ancre.X < FColCount - 1)
        ++ancre.X;
    if ((ADirection & 4) != 0 && ancre.Y > FFixedRows)
        --ancre.Y;
    if ((ADirection & 8) != 0 && ancre.Y < FRowCount - 1)
        ++ancre.Y;
    if (ancre == FAncre)
        return;
    // The block is repainted as it was and as it becomes, since a shrinking block leaves cells
    // that the new one no longer covers.
    InvaliderZoneCourante(FCourant, FAncre);
    FAncre = ancre;
    InvaliderZoneCourante(FCourant, FAncre);
}

void TZubCustomAbstractList::ColWidthsChanged()
{
    // Scrolling is settled before the handler runs, so a handler that reads the first visible
    // column finds it already adjusted to the new widths.
    MettreAJourDefilement();
    if (OnColWidthsChanged)
        OnColWidthsChanged(*this);
}

void TZubCustomAbstractList::RowHeightsChanged()
{
    MettreAJourDefilement();
    if (OnRowHeightsChanged)
        OnRowHeightsChanged(*this);
}

// --- Counts ---

void TZubCustomAbstractList::RedimensionnerEtendues(std::vector<int32_t>& AEtendues, int32_t AIndex, int32_t ANombre,
                                                    int32_t ADefaut)
{
    // AIndex is where default values begin. The checks come before the resize, so a refused call
    // leaves the array untouched.
    if (AIndex < 0 || AIndex > int32_t(AEtendues.size()))
        LeverListe(ZubListe_RS_IndexHorsLimites());
    if (ANombre < 0)
        LeverListe(ZubListe_RS_TropSupprimees());
    if (ANombre > NombreEtenduesMax)
        LeverListe(ZubListe_RS_GrilleTropGrande());
    AEtendues.resize(size_t(ANombre));
    // Growing [40, 50] to 4 entries from index 2 with a default of 64 gives [40, 50, 64, 64]. When
    // the array shrinks below AIndex, std::min makes the range empty, where begin() + AIndex would
    // pass the end.
    std::fill(AEtendues.begin() + std::min(AIndex, ANombre), AEtendues.end(), ADefaut);
}

void TZubCustomAbstractList::ChangerTaille(int32_t AColCount, int32_t ARowCount)
{
    const int32_t ancienColCount = FColCount;
    const int32_t ancienRowCount = FRowCount;
    // One set of steps serves twice: to apply the new counts and, after a failure, to go back to
    // the former ones. It reads the counts in force on entry, because the second run starts from
    // those the first one set.
    const auto etapes = [this](int32_t AColonnes, int32_t ALignes) {
        const int32_t colonnesAvant = FColCount;
        const int32_t lignesAvant = FRowCount;
        FColCount = AColonnes;
        FRowCount = ALignes;
        // When the fixed and pinned columns no longer fit together, the pinned ones are given up
        // and the left ones are cut to what remains: 2 fixed and 1 pinned in 2 columns become 2
        // and 0.
        if (FColCount < FFixedCols + FRightFixedCols) {
            FFixedCols = std::min(FFixedCols, FColCount);
            FRightFixedCols = 0;
        }
        if (FFixedRows > FRowCount)
            FFixedRows = FRowCount;
        if (!FColWidths.empty() || !FTabStops.empty()) {
            // The arrays follow the count from the end they had.
            if (!FColWidths.empty())
                RedimensionnerEtendues(FColWidths, std::min(colonnesAvant, int32_t(FColWidths.size())), FColCount,
                                       FDefaultColWidth);
            if (!FTabStops.empty())
                RedimensionnerEtendues(FTabStops, std::min(colonnesAvant, int32_t(FTabStops.size())), FColCount, 1);
        }
        if (!FRowHeights.empty())
            RedimensionnerEtendues(FRowHeights, std::min(lignesAvant, int32_t(FRowHeights.size())), FRowCount,
                                   FDefaultRowHeight);
        InvaliderToutLeControle();
        MettreAJourDefilement();
    };
    try {
        etapes(AColCount, ARowCount);
        // SizeChanged receives the former counts and runs once the new ones are in place, so an
        // override can compare the two. A throw from it also goes through the return to the former
        // counts.
        SizeChanged(ancienColCount, ancienRowCount);
    } catch (...) {
        // The old layout is put back as it was; SizeChanged is not told again of a change that
        // did not happen. The failure itself goes on to the caller.
        etapes(ancienColCount, ancienRowCount);
        throw;
    }
}

void TZubCustomAbstractList::SetColCount(int32_t AValeur)
{
    if (AValeur == FColCount)
        return;
    int32_t n = AValeur;
    // Zero columns is a legal, empty grid, and its fixed columns go with it; a negative count is
    // taken as 1.
    if (n == 0) {
        FFixedCols = 0;
        FRightFixedCols = 0;
    }
    if (n < 0)
        n = 1;
    // At least one column is kept free to scroll: with 3 fixed columns, asking for 2 leaves 1
    // fixed. This comes before the test on the pinned columns, which must be made against the
    // reduced number.
    if (n > 0 && n <= FFixedCols)
        FFixedCols = n - 1;
    if (FFixedCols + FRightFixedCols >= n)
        FRightFixedCols = 0;
    ChangerTaille(n, FRowCount);
}

void TZubCustomAbstractList::SetRowCount(int32_t AValeur)
{
    if (AValeur != FRowCount) {
        // The grid keeps at least one row, and here the fixed rows may take up the whole of it.
        const int32_t n = std::max(1, AValeur);
        if (FFixedRows > n)
            FFixedRows = n;
        ChangerTaille(FColCount, n);
    }
    // This is called even if the count is the same, so handlers hear of each assignment and not
    // just of changes.
    RowCountChanged();
}

void TZubCustomAbstractList::SetFixedCols(int32_t AValeur)
{
    if (AValeur < 0)
        LeverListe(ZubListe_RS_IndiceHorsLimites());
    // The comparison leaves one column to scroll: with 5 columns and 1 pinned on the right, 3 is
    // accepted and 4 is refused.
    if (AValeur + FRightFixedCols >= FColCount)
        LeverListe(ZubListe_RS_ColonnesFixes());
    FFixedCols = AValeur;
    // The former first visible cell, current cell and anchor may now lie among the fixed columns,
    // so the three go back to the first scrolling cell. A caller that wants to keep its position
    // must restore it afterwards.
    InitialiserPositions();
    InvaliderToutLeControle();
    MettreAJourDefilement();
}

void TZubCustomAbstractList::SetRightFixedCols(int32_t AValeur)
{
    if (AValeur < 0)
        LeverListe(ZubListe_RS_IndiceHorsLimites());
    if (FFixedCols + AValeur > FColCount)
        LeverListe(ZubListe_RS_ColonnesFixes());
    FRightFixedCols = AValeur;
    InitialiserPositions();
    InvaliderToutLeControle();
    MettreAJourDefilement();
}

void TZubCustomAbstractList::SetFixedRows(int32_t AValeur)
{
    if (AValeur < 0)
        LeverListe(ZubListe_RS_IndiceHorsLimites());
    // Unlike the columns, the rows may all be fixed, so equality is accepted.
    if (AValeur > FRowCount)
        LeverListe(ZubListe_RS_LignesFixes());
    FFixedRows = AValeur;
    InitialiserPositions();
    InvaliderToutLeControle();
    MettreAJourDefilement();
}

void TZubCustomAbstractList::SetNombreLignes(int32_t ANombre, int32_t AMode, int32_t ARangHaut)
{
    // ANombre counts data rows; the fixed rows are added, and the total stays at 1 or more even
    // for an empty list without fixed rows.
    const int32_t lignes = std::max(1, ANombre + FFixedRows);
    if (lignes != FRowCount)
        ChangerTaille(FColCount, lignes);
    RowCountChanged();
    // ARangHaut is the 1-based rank of a data row, 0 or less leaving the view alone. With 1 fixed
    // row, rank 3 is grid row 3 + 1 - 1 = 3. The count has to be set first, because it bounds the
    // row asked for.
    if (ARangHaut > 0)
        SetLigneHaut(std::min(FRowCount - 1, ARangHaut + FFixedRows - 1));
    if (AMode == 2)
        AfficherSelection();
}

// A positive AAmount inserts cells at AIndex and a negative one removes them from there. The
// array, the counts and the current cell must change together, in that order, before the current
// cell is checked again against the new size.
void TZubCustomAbstractList::AjusterTaille(int32_t AIndex, int32_t AAmount, bool ARows)
{
    if (AAmount == 0)
        return;
    const int32_t nombre = ARows ? FRowCount : FColCount;
    if (AIndex < 0 || AIndex > nombre)
        LeverListe(ZubListe_RS_IndexHorsLimites());
    // Subtracting a negative amount gives the end of the removed span: from index 8, removing 3
    // out of 10 would end at 11, so it is refused.
    if (AAmount < 0 && AIndex - AAmount > nombre)
        LeverListe(ZubListe_RS_TropSupprimees());
    const int32_t nouveau = nombre + AAmount;
    if (nouveau > NombreEtenduesMax)
        LeverListe(ZubListe_RS_GrilleTropGrande());
    const int32_t ancienColCount = FColCount;
    const int32_t ancienRowCount = FRowCount;
    if (ARows) {
        if (!FRowHeights.empty())
            RedimensionnerEtendues(FRowHeights, AIndex, nouveau, FDefaultRowHeight);
        FRowCount = nouveau;
        FFixedRows = std::min(FFixedRows, FRowCount);
    } else {
        if (!FColWidths.empty())
            RedimensionnerEtendues(FColWidths, AIndex, nouveau, FDefaultColWidth);
        if (!FTabStops.empty())
            RedimensionnerEtendues(FTabStops, AIndex, nouveau, 1);
        FColCount = nouveau;
        if (FFixedCols + FRightFixedCols > FColCount) {
            FFixedCols = std::min(FFixedCols, FColCount);
            FRightFixedCols = 0;
        }
    }
    // Follows a cell through the change. Removing 3 at index 2 leaves 1 at 1, sends 2, 3 and 4 to
    // 2, and moves 7 to 4; inserting 2 at index 3 moves 3 to 5.
    const auto decaler = [&](int32_t APosition) {
        if (APosition < AIndex)
            return APosition;
        if (AAmount < 0 && APosition < AIndex - AAmount)
            return AIndex;
        return APosition + AAmount;
    };
    TListCoord courant = FCourant;
    int32_t& position = ARows ? courant.Y : courant.X;
    // A current line in a span removed at the end has no line left at its index: the last one
    // takes it.
    position = std::clamp(decaler(position), 0, std::max(0, nouveau - 1));
    // The lines that moved are repainted from the changed index on; the window is repainted whole,
    // which shows the same as scrolling its lower part.
    InvaliderToutLeControle();
    MettreAJourDefilement();
    SizeChanged(ancienColCount, ancienRowCount);
    if (courant != FCourant) {
        // SelectCell may refuse the move below and leave FCourant as it is, so a position that
        // fell outside the grid is first replaced by the adjusted one.
        FCourant = FCourant.X < FColCount && FCourant.Y < FRowCount ? FCourant : courant;
        DeplacerCourant(courant.X, courant.Y, true, true);
    }
}

// --- Extents ---

int32_t TZubCustomAbstractList::GetColWidths(int32_t AIndex) const
{
    // An empty array means that no column has a width of its own. An index outside the array gets
    // the default too, with no exception, so the walks over columns need no test of their own.
    if (AIndex < 0 || AIndex >= int32_t(FColWidths.size()))
        return FDefaultColWidth;
    return FColWidths[size_t(AIndex)];
}

int32_t TZubCustomAbstractList::GetRowHeights(int32_t AIndex) const
{
    if (AIndex < 0 || AIndex >= int32_t(FRowHeights.size()))
        return FDefaultRowHeight;
    return FRowHeights[size_t(AIndex)];
}

void TZubCustomAbstractList::SetColWidths(int32_t AIndex, int32_t AValeur)
{
    if (AIndex < 0 || AIndex >= FColCount)
        LeverListe(ZubListe_RS_IndiceHorsLimites());
    // The first individual width creates the whole array, filled with the present default. From
    // then on the columns no longer read FDefaultColWidth, until SetDefaultColWidth empties the
    // array.
    if (FColWidths.empty())
        FColWidths.assign(size_t(FColCount), FDefaultColWidth);
    // A width below the minimum is raised to it and not refused, which also covers a column
    // dragged almost shut.
    const int32_t valeur = std::max(AValeur, FDefaultMinColWidth);
    InvaliderToutLeControle();
    FColWidths[size_t(AIndex)] = valeur;
    ColWidthsChanged();
}

void TZubCustomAbstractList::SetRowHeights(int32_t AIndex, int32_t AValeur)
{
    if (AIndex < 0 || AIndex >= FRowCount)
        LeverListe(ZubListe_RS_IndiceHorsLimites());
    if (FRowHeights.empty())
        FRowHeights.assign(size_t(FRowCount), FDefaultRowHeight);
    InvaliderToutLeControle();
    FRowHeights[size_t(AIndex)] = AValeur;
    RowHeightsChanged();
}

bool TZubCustomAbstractList::GetTabStops(int32_t AIndex) const
{
    // With no array, each column is a tab stop. The flags are stored as int32_t so that
    // RedimensionnerEtendues and the rotation of a column move can treat them like widths.
    if (AIndex < 0 || AIndex >= int32_t(FTabStops.size()))
        return true;
    return FTabStops[size_t(AIndex)] != 0;
}

void TZubCustomAbstractList::SetTabStops(int32_t AIndex, bool AValeur)
{
    if (AIndex < 0 || AIndex >= FColCount)
        LeverListe(ZubListe_RS_IndiceHorsLimites());
    if (FTabStops.empty())
        FTabStops.assign(size_t(FColCount), 1);
    FTabStops[size_t(AIndex)] = AValeur ? 1 : 0;
}

void TZubCustomAbstractList::SetDefaultColWidth(int32_t AValeur)
{
    // A new default wipes the individual widths: it applies to the whole grid and not just to the
    // columns that had none.
    FColWidths.clear();
    FDefaultColWidth = std::max(AValeur, FDefaultMinColWidth);
    ColWidthsChanged();
    InvaliderToutLeControle();
}

void TZubCustomAbstractList::SetDefaultRowHeight(int32_t AValeur)
{
    // As with the columns, emptying the array is what makes the new default reach the rows that
    // had their own height.
    FRowHeights.clear();
    FDefaultRowHeight = AValeur;
    RowHeightsChanged();
    InvaliderToutLeControle();
}

void TZubCustomAbstractList::SetDefaultMinColWidth(int32_t AValeur)
{
    if (AValeur == FDefaultMinColWidth)
        return;
    // The default is raised before the array is filled from it, so the columns created just below
    // already respect the new minimum. Lowering the minimum leaves the widths as they are.
    if (FDefaultColWidth < AValeur)
        FDefaultColWidth = AValeur;
    if (FColWidths.empty())
        FColWidths.assign(size_t(FColCount), FDefaultColWidth);
    FDefaultMinColWidth = AValeur;
    for (int32_t& largeur : FColWidths)
        largeur = std::max(largeur, AValeur);
    ColWidthsChanged();
    InvaliderToutLeControle();
}

// --- Options and colours ---

void TZubCustomAbstractList::SetOptions(TListOptions AValeur)
{
    if (AValeur == FOptions)
        return;
    FOptions = AValeur;
    InvaliderToutLeControle();
}

void TZubCustomAbstractList::SetZubOptions(TZubOptions AValeur)
{
    TZubOptions options = AValeur;
    // Without selection there can be no multiple selection, so SansSelection wins when both bits
    // are given.
    if ((options & SansSelection) != 0)
        options &= TZubOptions(~AvecMultiSelec);
    // The creation caption is drawn in the last fixed row, so turning creation on in a list
    // without one adds it. SetFixedRows also sends the current cell and the view back to the
    // start. Options that already had the bit do not trigger this again.
    if ((options & AvecCreation) != 0 && (FZubOptions & AvecCreation) == 0 && FFixedRows == 0)
        SetFixedRows(1);
    FZubOptions = options;
}

void TZubCustomAbstractList::SetColor(TColor AValeur)
{
    if (AValeur == FColor)
        return;
    FColor = AValeur;
    InvaliderToutLeControle();
}

void TZubCustomAbstractList::SetFixedColor(TColor AValeur)
{
    if (AValeur == FFixedColor)
        return;
    FFixedColor = AValeur;
    InvaliderToutLeControle();
}

void TZubCustomAbstractList::SetCreateColor(TColor AValeur)
{
    if (AValeur == FCreateColor)
        return;
    FCreateColor = AValeur;
    InvaliderToutLeControle();
}

void TZubCustomAbstractList::SetListLineWidth(int32_t AValeur)
{
    if (AValeur == FListLineWidth)
        return;
    FListLineWidth = std::max(0, AValeur);
    InvaliderToutLeControle();
    // The line width is part of each cell's step, so what fits in the client changes with it.
    MettreAJourDefilement();
}

TColor TZubCustomAbstractList::CouleurSelection() const
{
    // Outside skin mode the getters of this group ignore the stored skin colours and answer with
    // the ordinary ones.
    return FModeSkin ? FCouleurSelection : clHighlight;
}
TColor TZubCustomAbstractList::CouleurFond() const
{
    return FModeSkin ? FCouleurFond : FColor;
}
TColor TZubCustomAbstractList::CouleurLignes() const
{
    return FModeSkin ? FCouleurLignes : TColor(0xC0C0C0);
}
TColor TZubCustomAbstractList::CouleurLignesFixes() const
{
    return FModeSkin ? FCouleurLignesFixes : TColor(0);
}
TColor TZubCustomAbstractList::CouleurTexteFixe() const
{
    return FModeSkin ? FCouleurTexteFixe : CouleurPoliceControle;
}
TColor TZubCustomAbstractList::CouleurTexteCreation() const
{
    return FModeSkin ? FCouleurTexteCreation : CouleurPoliceControle;
}
void TZubCustomAbstractList::SetCouleurSelection(TColor AValeur)
{
    // Outside skin mode the value is dropped, not kept for later: FModeSkin has to be on before
    // the skin colours are given. The five setters that follow obey the same rule.
    if (FModeSkin)
        FCouleurSelection = AValeur;
}
void TZubCustomAbstractList::SetCouleurFond(TColor AValeur)
{
    if (FModeSkin)
        FCouleurFond = AValeur;
}
void TZubCustomAbstractList::SetCouleurLignes(TColor AValeur)
{
    if (FModeSkin)
        FCouleurLignes = AValeur;
}
void TZubCustomAbstractList::SetCouleurLignesFixes(TColor AValeur)
{
    if (FModeSkin)
        FCouleurLignesFixes = AValeur;
}
void TZubCustomAbstractList::SetCouleurTexteFixe(TColor AValeur)
{
    if (FModeSkin)
        FCouleurTexteFixe = AValeur;
}
void TZubCustomAbstractList::SetCouleurTexteCreation(TColor AValeur)
{
    if (FModeSkin)
        FCouleurTexteCreation = AValeur;
}

// --- Current cell and selection ---

void TZubCustomAbstractList::InitialiserPositions()
{
    // The three positions are written directly, without SelectCell or TopLeftChanged being called,
    // so handlers do not hear of this reset.
    FHautGauche = TListCoord{FFixedCols, FFixedRows};
    FCourant = FHautGauche;
    FAncre = FHautGauche;
}

void TZubCustomAbstractList::InvaliderZoneCourante(const TListCoord& ACourant, const TListCoord& AAncre)
{
    // The current cell may stand on either side of the anchor, hence the min and max. The lines
    // are included, so that nothing of a former block stays on the grid lines.
    Invalider(RectangleBloc(std::min(ACourant.X, AAncre.X), std::min(ACourant.Y, AAncre.Y),
                            std::max(ACourant.X, AAncre.X), std::max(ACourant.Y, AAncre.Y), true));
}

void TZubCustomAbstractList::DeplacerCourant(int32_t ACol, int32_t ARow, bool AMoveAnchor, bool AShow)
{
    // The range is checked before SelectCell, so a handler is not asked about a cell that does not
    // exist.
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
        LeverListe(ZubListe_RS_IndiceHorsLimites());
    // A refusal leaves the current cell, the anchor and the screen as they were, and the caller is
    // not told; one that needs to know must compare FCourant.
    if (!SelectCell(ACol, ARow))
        return;
    // AShow is accepted for the callers' sake: they make the cell visible themselves.
    (void)AShow;
    const TListCoord ancienCourant = FCourant;
    const TListCoord ancienneAncre = FAncre;
    FCourant = TListCoord{ACol, ARow};
    // The anchor stays behind only if the caller asks for it and goRangeSelect is on; otherwise
    // the block is reduced to the current cell.
    if (AMoveAnchor || (FOptions & goRangeSelect) == 0)
        FAncre = FCourant;
    InvaliderZoneCourante(ancienCourant, ancienneAncre);
    InvaliderZoneCourante(FCourant, FAncre);
}

void TZubCustomAbstractList::ActiverCellule(int32_t ACol, int32_t ARow, bool AMoveAnchor)
{
    DeplacerCourant(ACol, ARow, AMoveAnchor, true);
    // The click is reported whether or not SelectCell accepted the move. A cell outside the grid
    // has already thrown.
    if (OnClick)
        OnClick(*this);
}

uint32_t TZubCustomAbstractList::GetLigneSelectionnee(int32_t AIndex) const
{
    // AIndex is 1-based, and so are the lines it returns, which lets 0 stand for no selected line.
    if (AIndex < 1 || AIndex > FSelection.Count())
        return 0;
    return FSelection[AIndex - 1];
}

bool TZubCustomAbstractList::SelectionnerLigne(uint32_t ALigne)
{
    if (!FSelection.Add(ALigne))
        return false;
    InvaliderLigne(int32_t(ALigne) + FFixedRows - 1);
    return true;
}

bool TZubCustomAbstractList::DeselectionnerLigne(uint32_t ALigne)
{
    if (!FSelection.Remove(ALigne))
        return false;
    InvaliderLigne(int32_t(ALigne) + FFixedRows - 1);
    return true;
}

// --- Draw information ---

void TZubCustomAbstractList::CalculerAxe(TypeInfosAxe& AAxe, int32_t ALimite, bool AHorizontal) const
{
    // Needs LimiteFixe, Premiere, LargeurLigne and TailleClient filled in by CalculerInfosFixes.
    // The walk leaves out the pinned columns, which CalculerInfosDessin adds itself.
    const int32_t derniere = AHorizontal ? FColCount - FRightFixedCols - 1 : FRowCount - 1;
    int32_t position = AAxe.LimiteFixe;
    AAxe.LimiteGrille = position;
    // If even the first cell does not fit, the last visible one stays just before it, and a count
    // made from the two gives 0.
    AAxe.DerniereVisible = AAxe.Premiere - 1;
    AAxe.LimiteDerniereVisible = position;
    for (int32_t i = AAxe.Premiere; i <= derniere; ++i) {
        position += (AHorizontal ? GetColWidths(i) : GetRowHeights(i)) + AAxe.LargeurLigne;
        // DerniereVisible is the last cell that fits whole. With a fixed limit of 20, rows of 30
        // plus a line of 1, and ALimite at 100, the ends are 51, 82 and 113: two rows are visible
        // and their limit is 82. The third is cut, so the grid is said to fill the client.
        if (position > ALimite) {
            AAxe.LimiteGrille = AAxe.TailleClient;
            return;
        }
        AAxe.DerniereVisible = i;
        AAxe.LimiteDerniereVisible = position;
        AAxe.LimiteGrille = position;
    }
}

TypeInfosDessin TZubCustomAbstractList::CalculerInfosFixes() const
{
    const QSize client = TailleClient();
    TypeInfosDessin infos;
    // Either option reserves the line width for the whole axis. Fixed and scrolling cells thus
    // keep the same step and stay aligned even when just one of the two kinds shows its lines.
    infos.Horz.LargeurLigne = (FOptions & (goFixedVertLine | goVertLine)) != 0 ? FListLineWidth : 0;
    infos.Vert.LargeurLigne = (FOptions & (goFixedHorzLine | goHorzLine)) != 0 ? FListLineWidth : 0;
    for (int32_t i = 0; i < FFixedCols; ++i)
        infos.Horz.LimiteFixe += GetColWidths(i) + infos.Horz.LargeurLigne;
    for (int32_t i = 0; i < FFixedRows; ++i)
        infos.Vert.LimiteFixe += GetRowHeights(i) + infos.Vert.LargeurLigne;
    infos.Horz.TailleClient = client.width();
    infos.Vert.TailleClient = client.height();
    // The client width is the control's less its border and the vertical bar, when there is one.
    int32_t etendue = client.width() + (FModeSkin ? infos.Horz.LargeurLigne : 0);
    // The pinned columns are taken off the width left to the scrolling ones: a client of 300 with
    // two pinned columns of 50 and a line of 1 leaves 198, skin mode apart. The loop stops at a
    // column that would leave nothing, so the extent stays above 0 if it was.
    for (int32_t i = FColCount - FRightFixedCols; i < FColCount; ++i) {
        const int32_t largeur = GetColWidths(i) + infos.Horz.LargeurLigne;
        if (largeur >= etendue)
            break;
        etendue -= largeur;
    }
    infos.Horz.EtendueGrille = etendue;
    infos.Vert.EtendueGrille = client.height();
    infos.Horz.Premiere = FHautGauche.X;
    infos.Vert.Premiere = FHautGauche.Y;
    infos.Horz.Nombre = FColCount;
    infos.Vert.Nombre = FRowCount;
    infos.Horz.NombreFixes = FFixedCols;
    infos.Vert.NombreFixes = FFixedRows;
    return infos;
}

TypeInfosDessin TZubCustomAbstractList::CalculerInfosDessin() const
{
    TypeInfosDessin infos = CalculerInfosFixes();
    CalculerAxe(infos.Horz, infos.Horz.EtendueGrille, true);
    // The line under the last row may fall outside the client, so a row that fits without it
    // counts as fully visible.
    CalculerAxe(infos.Vert, infos.Vert.TailleClient + infos.Vert.LargeurLigne, false);
    // Every column fits the client from the first scrolling one: nothing scrolls horizontally.
    int32_t total = infos.Horz.LimiteFixe;
    for (int32_t i = FFixedCols; i < FColCount; ++i)
        total += GetColWidths(i) + infos.Horz.LargeurLigne;
    // The total starts at the first scrolling column, not at FHautGauche, so the answer does not
    // depend on how far the view is scrolled.
    infos.ColonnesToutesVisibles = total <= infos.Horz.TailleClient + (FModeSkin ? infos.Horz.LargeurLigne : 0);
    if (infos.ColonnesToutesVisibles) {
        // The right fixed columns follow the others.
        for (int32_t i = FColCount - FRightFixedCols; i < FColCount; ++i)
            infos.Horz.LimiteGrille += GetColWidths(i) + infos.Horz.LargeurLigne;
        infos.Horz.LimiteGrille =
            std::min(infos.Horz.LimiteGrille, std::max(infos.Horz.TailleClient, infos.Horz.EtendueGrille));
        // When the pinned columns follow directly, the last visible column is the last of the
        // grid, and VisibleColCount counts them as well.
        if (FRightFixedCols > 0 && infos.Horz.DerniereVisible == FColCount - FRightFixedCols - 1) {
            infos.Horz.DerniereVisible = FColCount - 1;
            infos.Horz.LimiteDerniereVisible = infos.Horz.LimiteGrille;
        }
    } else if (FRightFixedCols > 0) {
        // The pinned columns end the grid, even when the scrolling ones stop short of the extent
        // (scrolled to their last).
        int32_t fin = infos.Horz.EtendueGrille;
        for (int32_t i = FColCount - FRightFixedCols; i < FColCount; ++i)
            fin += GetColWidths(i) + infos.Horz.LargeurLigne;
        infos.Horz.LimiteGrille = std::max(infos.Horz.LimiteGrille, std::min(fin, infos.Horz.TailleClient));
    }
    return infos;
}

TypeInfosDessin TZubCustomAbstractList::CalculerInfosDessin(int32_t ALargeur, int32_t AHauteur) const
{
    // The same walk for a client of any size: an export counts every row and column as visible.
    TypeInfosDessin infos = CalculerInfosFixes();
    // The difference is added to the extent so that the width already taken off for the pinned
    // columns stays off: a client of 300 with an extent of 198, asked for 1000, gets 898.
    const int32_t ecart = ALargeur - infos.Horz.TailleClient;
    infos.Horz.TailleClient = ALargeur;
    infos.Horz.EtendueGrille += ecart;
    infos.Vert.TailleClient = AHauteur;
    infos.Vert.EtendueGrille = AHauteur;
    CalculerAxe(infos.Horz, infos.Horz.EtendueGrille, true);
    CalculerAxe(infos.Vert, infos.Vert.TailleClient + infos.Vert.LargeurLigne, false);
    // Declared true without a check, so that the pinned columns are placed right after the
    // scrolling ones instead of at the client's edge.
    infos.ColonnesToutesVisibles = true;
    for (int32_t i = FColCount - FRightFixedCols; i < FColCount; ++i)
        infos.Horz.LimiteGrille += GetColWidths(i) + infos.Horz.LargeurLigne;
    return infos;
}

int32_t TZubCustomAbstractList::VisibleColCount() const
{
    const TypeInfosDessin infos = CalculerInfosDessin();
    // DerniereVisible is the last cell shown whole, so a cell cut by the edge is not counted; when
    // none fits, the result is 0.
    return std::max(0, infos.Horz.DerniereVisible - FHautGauche.X + 1);
}

int32_t TZubCustomAbstractList::VisibleRowCount() const
{
    const TypeInfosDessin infos = CalculerInfosDessin();
    return std::max(0, infos.Vert.DerniereVisible - FHautGauche.Y + 1);
}

// --- Painting ---

namespace {

// The canvas the painters reach through GetCanvasDessin during one paint.
class TPorteeCanvas
{
public:
    // The former canvas is remembered before the new one is set, so a paint nested in another
    // gives the outer one its canvas back.
    TPorteeCanvas(TCanvas*& AEmplacement, TCanvas* ACanvas) : FEmplacement(AEmplacement), FAvant(AEmplacement)
    {
        AEmplacement = ACanvas;
    }
    // Being a destructor, this also runs when a painter throws, so FCanvasPeinture does not go on
    // pointing at a canvas whose paint is over.
    ~TPorteeCanvas() { FEmplacement = FAvant; }
    // A copy would put the former canvas back a second time, possibly in the middle of another
    // paint.
    TPorteeCanvas(const TPorteeCanvas&) = delete;
    TPorteeCanvas& operator=(const TPorteeCanvas&) = delete;

private:
    // A reference to the list's own pointer, so the list must outlive this object; as a local
    // variable of Paint, it does.
    TCanvas*& FEmplacement;
    TCanvas* FAvant;
};

} // namespace

void TZubCustomAbstractList::Paint(TCanvas& ACanvas)
{
    TPorteeCanvas portee(FCanvasPeinture, &ACanvas);
    // This runs before the geometry is computed, so a change of size or count made by the handler
    // is taken into account in the same paint.
    if (SurAfficherInfos)
        SurAfficherInfos(*this);
    const TypeInfosDessin infos = CalculerInfosDessin();
    const TypeInfosAxe& h = infos.Horz;
    const TypeInfosAxe& v = infos.Vert;
    // With everything visible, the pinned columns are painted as the end of the scrolling zone;
    // otherwise they have zones of their own at the right.
    const int32_t derniereColonneDefilante =
        infos.ColonnesToutesVisibles ? FColCount - 1 : FColCount - FRightFixedCols - 1;
    const int32_t droiteDefilante = infos.ColonnesToutesVisibles ? h.LimiteGrille : h.EtendueGrille;
    const int32_t gauche = h.LimiteFixe - FDecalageHorizontal;
    const bool droitesEpinglees = !infos.ColonnesToutesVisibles && FRightFixedCols > 0;
    const int32_t premiereDroite = FColCount - FRightFixedCols;

    struct TypeZone
    {
        // The bounds are inclusive, so a zone without cells has its last one before its first:
        // with no fixed column it runs from 0 to -1 and is skipped below.
        int32_t PremiereColonne, PremiereLigne, DerniereColonne, DerniereLigne;
        QRect Rect;
        bool Fixe;
    };
    // The zones are the corner, the header of the scrolling columns, the fixed columns and the
    // body. The row bounds run to the last row of the grid; it is the rectangle that stops the
    // walk at the bottom of the view.
    std::vector<TypeZone> zones = {
        {0, 0, FFixedCols - 1, FFixedRows - 1, RectLTRB(0, 0, h.LimiteFixe, v.LimiteFixe), true},
        {FHautGauche.X, 0, derniereColonneDefilante, FFixedRows - 1, RectLTRB(gauche, 0, droiteDefilante, v.LimiteFixe),
         true},
        {0, FHautGauche.Y, FFixedCols - 1, FRowCount - 1, RectLTRB(0, v.LimiteFixe, h.LimiteFixe, v.LimiteGrille),
         true},
        {FHautGauche.X, FHautGauche.Y, derniereColonneDefilante, FRowCount - 1,
         RectLTRB(gauche, v.LimiteFixe, droiteDefilante, v.LimiteGrille), false},
    };
    if (droitesEpinglees) {
        zones.push_back({premiereDroite, 0, FColCount - 1, FFixedRows - 1,
                         RectLTRB(h.EtendueGrille, 0, h.LimiteGrille, v.LimiteFixe), true});
        zones.push_back({premiereDroite, FHautGauche.Y, FColCount - 1, FRowCount - 1,
                         RectLTRB(h.EtendueGrille, v.LimiteFixe, h.LimiteGrille, v.LimiteGrille), true});
    }

    // Lines first: the cells are painted over their own pixels only.
    if (h.LargeurLigne != 0 || v.LargeurLigne != 0)
        for (const TypeZone& zone : zones) {
            if (zone.PremiereColonne > zone.DerniereColonne || zone.PremiereLigne > zone.DerniereLigne ||
                zone.Rect.width() <= 0 || zone.Rect.height() <= 0)
                continue;
            TColor couleurVert, couleurHorz;
            if (zone.Fixe) {
                // A line that is switched off is still drawn, in the ground's colour: the cells
                // leave room for it, and nothing else would paint that strip.
                couleurVert = (FOptions & goFixedVertLine) != 0 ? CouleurLignesFixes() : FFixedColor;
                couleurHorz = (FOptions & goFixedHorzLine) != 0 ? CouleurLignesFixes() : FFixedColor;
            } else {
                // Lines of the ground's own colour could not be seen, so a list whose ground is
                // the usual line colour gets another one.
                const TColor allumee = FColor == TColor(0xC0C0C0) ? TColor(0x808080) : CouleurLignes();
                couleurVert = (FOptions & goVertLine) != 0 ? allumee : FColor;
                couleurHorz = (FOptions & goHorzLine) != 0 ? allumee : FColor;
            }
            DessinerLignes(ACanvas, zone.PremiereColonne, zone.PremiereLigne, zone.DerniereColonne, zone.DerniereLigne,
                           zone.Rect, zone.Fixe, couleurVert, couleurHorz, infos);
        }

    for (const TypeZone& zone : zones) {
        if (zone.PremiereColonne > zone.DerniereColonne || zone.PremiereLigne > zone.DerniereLigne)
            continue;
        DessinerCellules(ACanvas, zone.PremiereColonne, zone.PremiereLigne, zone.DerniereColonne, zone.DerniereLigne,
                         zone.Rect, zone.Fixe ? FFixedColor : FColor, zone.Fixe ? gdFixed : TListZubDrawState(0));
    }

    // What the zones do not cover is filled last: the strip right of the grid, the gap before the
    // pinned columns and the space below the last row.
    ACanvas.CouleurPinceau = CouleurFond();
    const int32_t droiteClient = std::max(h.TailleClient, h.EtendueGrille);
    if (h.LimiteGrille < droiteClient)
        ACanvas.FillRect(RectLTRB(h.LimiteGrille, 0, droiteClient, v.LimiteGrille));
    if (!infos.ColonnesToutesVisibles && h.LimiteDerniereVisible < h.EtendueGrille && FRightFixedCols > 0) {
        // Between the last scrolling column drawn and the pinned ones nothing else paints.
        int32_t fin = gauche;
        // The end is measured again because LimiteDerniereVisible stops at the last whole column,
        // while a column cut by the edge has been painted too and must not be erased.
        for (int32_t i = FHautGauche.X; i <= derniereColonneDefilante && fin < h.EtendueGrille; ++i)
            fin += GetColWidths(i) + h.LargeurLigne;
        if (fin < h.EtendueGrille)
            ACanvas.FillRect(RectLTRB(fin, 0, h.EtendueGrille, v.LimiteGrille));
    }
    if (v.LimiteGrille < v.TailleClient)
        ACanvas.FillRect(RectLTRB(0, v.LimiteGrille, droiteClient, v.TailleClient));

    // The caption comes after the cells because it spans the whole row over them; it is left out
    // while a creation is under way.
    if (FModeSkin && (FZubOptions & AvecCreation) != 0 && OperationEnCours != AvecCreation)
        DessinerTexteCreation(infos);
}

void TZubCustomAbstractList::DessinerLignes(TCanvas& ACanvas, int32_t APremiereCol, int32_t APremiereLigne,
                                            int32_t ADerniereCol, int32_t ADerniereLigne, const QRect& AZone,
                                            bool AFixe, TColor ACouleurVert, TColor ACouleurHorz,
                                            const TypeInfosDessin& AInfos)
{
    const int32_t lh = AInfos.Horz.LargeurLigne;
    const int32_t lv = AInfos.Vert.LargeurLigne;
    const bool avecVerticale = (FOptions & (AFixe ? goFixedVertLine : goVertLine)) != 0;
    const int32_t derniereLigne = ADerniereLigne;
    ACanvas.LargeurCrayon = std::max(1, lh);
    ACanvas.StyleCrayon = TPenStyle::psSolid;
    const auto horizontales = [&] {
        if (lv == 0)
            return;
        ACanvas.CouleurCrayon = ACouleurHorz;
        int32_t y = AZone.y();
        for (int32_t ligne = APremiereLigne; ligne <= derniereLigne && y < Bas(AZone); ++ligne) {
            // The pen is centred on its coordinate, hence lv / 2. With a line of 1, a row of 20
            // starting at 0 has its line at 20, and the next row starts at 21.
            y += GetRowHeights(ligne);
            ACanvas.Ligne(AZone.x(), y + lv / 2, Droite(AZone), y + lv / 2);
            y += lv;
        }
    };
    const auto verticales = [&] {
        if (lh == 0)
            return;
        ACanvas.CouleurCrayon = ACouleurVert;
        int32_t x = AZone.x();
        for (int32_t colonne = APremiereCol; colonne <= ADerniereCol && x < Droite(AZone); ++colonne) {
            x += GetColWidths(colonne);
            ACanvas.Ligne(x + lh / 2, AZone.y(), x + lh / 2, Bas(AZone));
            x += lh;
        }
    };
    // Where lines cross, the last one drawn shows. Verticals that are switched off carry the
    // ground's colour and go first, so they do not cut the horizontal ones.
    if (avecVerticale) {
        horizontales();
        verticales();
    } else {
        verticales();
        horizontales();
    }
}

void TZubCustomAbstractList::DessinerCellules(TCanvas& ACanvas, int32_t APremiereCol, int32_t APremiereLigne,
                                              int32_t ADerniereCol, int32_t ADerniereLigne, const QRect& AZone,
                                              TColor ACouleur, TListZubDrawState AEtat)
{
    const TypeInfosDessin infos = CalculerInfosFixes();
    const int32_t lh = infos.Horz.LargeurLigne;
    const int32_t lv = infos.Vert.LargeurLigne;
    const int32_t derniereLigne = ADerniereLigne;
    // The pinned columns do not take the selection colour, so the highlight ends with the last
    // scrolling column.
    const int32_t derniereSelectionnable = FColCount - FRightFixedCols - 1;
    bool parcours = false;
    std::vector<std::pair<int32_t, QRect>> cellules;
    int32_t y = AZone.y();
    for (int32_t ligne = APremiereLigne; ligne <= derniereLigne && y < Bas(AZone); ++ligne) {
        const int32_t hauteur = GetRowHeights(ligne);
        const bool donnee = ligne >= FFixedRows;
        // The data are read as a walk: pointers saved once, then the first row reached, then one
        // advance for each later row. The advance does not depend on what needs repainting, so the
        // data stay in step with the row drawn. Each zone with data rows makes its own walk.
        if (donnee || FFixedRows == 0) {
            if (!parcours) {
                if (SurSauverPointeurs)
                    SurSauverPointeurs(*this);
                if (SurAccederAuPremier)
                    SurAccederAuPremier(*this, TListCoord{APremiereCol, ligne});
                parcours = true;
            } else if (SurAvancer)
                SurAvancer(*this, TListCoord{APremiereCol, ligne});
        }
        const bool creation = EstLigneCreation(ligne);
        const bool selectionnee =
            donnee && (FZubOptions & SansSelection) == 0 && FSelection.Contains(uint32_t(ligne - FFixedRows + 1));
        // One cell's ground, its painter, or both.
        const auto peindre = [&](int32_t AColonne, QRect ACellule, bool ARemplir, bool ADessiner) {
            TListZubDrawState etat = AEtat;
            if (selectionnee)
                etat |= gdSelected;
            TColor pinceau = ACouleur;
            TColor texte = CouleurPoliceControle;
            if (DefaulTZubDrawing) {
                ACanvas.Font = Font;
                texte = AColonne >= FFixedCols && (donnee || creation) ? CouleurPoliceControle : CouleurTexteFixe();
                // The selection is tested before the creation row, so its colours win where both
                // apply, and it leaves the fixed and pinned columns alone.
                if ((etat & gdSelected) != 0 && AColonne >= FFixedCols && AColonne <= derniereSelectionnable) {
                    pinceau = CouleurSelection();
                    texte = clHighlightText;
                } else if (creation) {
                    pinceau = FCreateColor;
                    texte = CouleurTexteCreation();
                }
                ACanvas.CouleurPinceau = pinceau;
                ACanvas.CouleurPolice = texte;
                if (ARemplir && !SansFillRectImpose)
                    ACanvas.FillRect(ACellule);
            }
            if (!ADessiner)
                return;
            // The painter gets this lambda's own copy of the rectangle and may change it. The
            // relief lines below use it as the painter left it; the other cells are not affected.
            DrawCell(AColonne, ligne, ACellule, etat);
            if (DefaulTZubDrawing && Ctl3D && (etat & gdFixed) != 0 && !creation) {
                ACanvas.CouleurCrayon = clBtnHighlight;
                ACanvas.LargeurCrayon = 1;
                ACanvas.StyleCrayon = TPenStyle::psSolid;
                // Without vertical lines between fixed cells, only the first column gets a left
                // edge. The others start their top edge one pixel earlier, so that it runs on
                // across the row.
                if ((FOptions & goFixedVertLine) != 0 || AColonne == APremiereCol) {
                    ACanvas.Ligne(ACellule.x(), ACellule.y(), ACellule.x(), Bas(ACellule));
                    ACanvas.Ligne(ACellule.x(), ACellule.y(), Droite(ACellule), ACellule.y());
                } else
                    ACanvas.Ligne(ACellule.x() - 1, ACellule.y(), Droite(ACellule), ACellule.y());
            }
            if (DefaulTZubDrawing) {
                // The painter may have changed the brush and the text colour, so the cell's own
                // are put back after it.
                ACanvas.CouleurPinceau = pinceau;
                ACanvas.CouleurPolice = texte;
            }
        };
        cellules.clear();
        bool atteinte = false;
        int32_t x = AZone.x();
        for (int32_t colonne = APremiereCol; colonne <= ADerniereCol && x < Droite(AZone); ++colonne) {
            const int32_t largeur = GetColWidths(colonne);
            const QRect cellule(x, y, largeur, hauteur);
            x += largeur + lh;
            const bool dedans = ACanvas.Intersecte(cellule);
            atteinte = atteinte || dedans;
            // In row mode the cells are just noted here, because the row can be drawn only once it
            // is known whether some part of it needs repainting.
            if (PeintureParLigne)
                cellules.emplace_back(colonne, cellule);
            else if (dedans)
                peindre(colonne, cellule, true, true);
        }
        // A painter may draw across its whole row: every ground goes first so that no later
        // cell's fill covers it, and the whole row is drawn when any of it is repainted.
        if (PeintureParLigne && atteinte) {
            for (const auto& [colonne, cellule] : cellules)
                peindre(colonne, cellule, true, false);
            for (const auto& [colonne, cellule] : cellules)
                peindre(colonne, cellule, false, true);
        }
        y += hauteur + lv;
    }
    // Restored only if a walk began: a zone of fixed rows saves no pointer and so has none to give
    // back.
    if (parcours && SurRestaurerPointeurs)
        SurRestaurerPointeurs(*this);
}

void TZubCustomAbstractList::DessinerTexteCreation(const TypeInfosDessin& AInfos)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr || (LibelleCreationCourt.isEmpty() && LibelleCreationLong.isEmpty()) || FFixedRows < 1)
        return;
    // The caption goes in the last fixed row, so the rows above it are added up to find its top.
    int32_t haut = 0;
    for (int32_t i = 0; i < FFixedRows - 1; ++i)
        haut += GetRowHeights(i) + AInfos.Vert.LargeurLigne;
    // The row ends with the last column if that one is shown whole, and at the client's edge
    // otherwise.
    const int32_t droite = AInfos.Horz.DerniereVisible == FColCount - 1 ? AInfos.Horz.LimiteDerniereVisible - 1
                                                                        : AInfos.Horz.TailleClient - 1;
    const QRect rect = RectLTRB(0, haut, droite, haut + GetRowHeights(FFixedRows - 1));
    canvas->CouleurPinceau = FCreateColor;
    const QFont avant = Font;
    QFont gras = Font;
    gras.setBold(true);
    canvas->Font = gras;
    canvas->CouleurPolice = CouleurTexteCreation();
    // The room the text has inside the row's margins, against which every caption is measured.
    const int place = rect.width() - 2 * 3;
    QString texte;
    // The long caption is used if it fits whole; otherwise its text is cleared and the short one
    // takes its place.
    if (!LibelleCreationLong.isEmpty()) {
        texte = Format(ZubListe_RS_FormatCreation(), {LibelleCreationLong});
        if (canvas->LargeurTexte(texte) > place)
            texte.clear();
    }
    if (texte.isEmpty())
        texte = Format(ZubListe_RS_FormatCreation(), {LibelleCreationCourt});
    // Too wide even short, the caption is shortened with "…" inside its brackets, which still
    // say that the row creates.
    if (canvas->LargeurTexte(texte) > place) {
        QString libelle = LibelleCreationCourt.isEmpty() ? LibelleCreationLong : LibelleCreationCourt;
        // One character goes at a time and the whole caption is measured again, brackets included.
        // Trimming keeps a space from standing before the ellipsis, and an empty caption ends the
        // loop even if the room is still too small.
        while (!libelle.isEmpty() && canvas->LargeurTexte(texte) > place) {
            libelle.chop(1);
            texte = Format(ZubListe_RS_FormatCreation(), {libelle.trimmed() + QChar(0x2026)});
        }
    }
    RemplirEtDessinerTexte(*canvas, rect, 3, 2, texte, DT_LEFT);
    canvas->Font = avant;
}

// --- Geometry ---

QRect TZubCustomAbstractList::RectangleBloc(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom,
                                            bool AAvecLignes) const
{
    // Gives the client rectangle of a block of cells, or an empty one when none of it shows. With
    // one fixed column, columns of 100 and a line of 1, and the view at its start, column 2 begins
    // at 101 + 101 = 202 and ends at 302, or 303 with its line.
    const TypeInfosDessin infos = CalculerInfosDessin();
    const auto axe = [&](const TypeInfosAxe& AAxe, int32_t ADebut, int32_t AFin, bool AHorizontal, int32_t& AMin,
                         int32_t& AMax) -> bool {
        const auto etendue = [&](int32_t i) { return AHorizontal ? GetColWidths(i) : GetRowHeights(i); };
        const int32_t lw = AAxe.LargeurLigne;
        const bool droitesEpinglees = AHorizontal && !infos.ColonnesToutesVisibles && FRightFixedCols > 0;
        const int32_t premiereDroite = FColCount - FRightFixedCols;
        // Each cell's start: fixed cells from 0, scrolling ones from the top-left, pinned right
        // columns from the grid extent.
        const auto debutCellule = [&](int32_t i, bool& AVisible) -> int32_t {
            AVisible = true;
            if (i < AAxe.NombreFixes) {
                int32_t p = 0;
                for (int32_t k = 0; k < i; ++k)
                    p += etendue(k) + lw;
                return p;
            }
            // Pinned columns are tested before the comparison with the first visible one, because
            // their place depends on the grid's extent and not on scrolling.
            if (droitesEpinglees && i >= premiereDroite) {
                int32_t p = AAxe.EtendueGrille;
                for (int32_t k = premiereDroite; k < i; ++k)
                    p += etendue(k) + lw;
                return p;
            }
            if (i < AAxe.Premiere) {
                AVisible = false;
                return 0;
            }
            // One cell past the last whole one is still accepted: the edge cuts it, but part of it
            // is on screen and has to be repainted or measured.
            const int32_t derniereVisible = AAxe.DerniereVisible + 1;
            if (i > derniereVisible) {
                AVisible = false;
                return 0;
            }
            int32_t p = AAxe.LimiteFixe - (AHorizontal ? FDecalageHorizontal : 0);
            for (int32_t k = AAxe.Premiere; k < i; ++k)
                p += etendue(k) + lw;
            return p;
        };
        int32_t debut = ADebut;
        int32_t fin = AFin;
        // A block beginning left of the top-left (not in the fixed cells) starts at it.
        if (debut >= AAxe.NombreFixes && debut < AAxe.Premiere && !(droitesEpinglees && debut >= premiereDroite))
            debut = AAxe.Premiere;
        // An end scrolled out of view before the first visible cell means that this axis gives no
        // visible block, even if the block begins in the fixed cells.
        if (fin >= AAxe.NombreFixes && fin < AAxe.Premiere && !(droitesEpinglees && fin >= premiereDroite))
            return false;
        // Past the last fully visible cell, the block is cut after the first partly visible one.
        const bool finEpinglee = droitesEpinglees && fin >= premiereDroite;
        if (!finEpinglee && fin >= AAxe.NombreFixes && fin > AAxe.DerniereVisible + 1)
            fin = AAxe.DerniereVisible + 1;
        if (fin < debut)
            return false;
        bool visibleDebut = true, visibleFin = true;
        const int32_t p1 = debutCellule(debut, visibleDebut);
        const int32_t p2 = debutCellule(fin, visibleFin);
        // The cell after the last visible one may not exist, so the end is also checked against
        // the count.
        if (!visibleDebut || !visibleFin || fin >= (AHorizontal ? FColCount : FRowCount))
            return false;
        AMin = p1;
        AMax = p2 + etendue(fin) + (AAvecLignes ? lw : 0);
        // The cut at the client's edge keeps a partly visible cell from giving a rectangle larger
        // than the window.
        AMax = std::min(AMax, AAxe.TailleClient);
        return AMin < AMax;
    };
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (ALeft < 0 || ATop < 0 || !axe(infos.Horz, ALeft, ARight, true, x1, x2) ||
        !axe(infos.Vert, ATop, ABottom, false, y1, y2))
        return QRect();
    return RectLTRB(x1, y1, x2, y2);
}

TListCoord TZubCustomAbstractList::CelluleSousSouris(int32_t AX, int32_t AY) const
{
    const TListCoord hors{-1, -1};
    const TypeInfosDessin infos = CalculerInfosDessin();
    if (AX < 0 || AY < 0 || AX >= infos.Horz.TailleClient || AY >= infos.Vert.TailleClient)
        return hors;
    const auto marcher = [](int32_t ADepuis, int32_t APremier, int32_t ADernier, int32_t ACoordonnee, int32_t ALigne,
                            const auto& AEtendue) -> int32_t {
        int32_t somme = ADepuis;
        for (int32_t i = APremier; i <= ADernier; ++i) {
            // The line after a cell belongs to it: with cells of 50 and a line of 1, the first
            // ends at 51, so 50 still hits cell 0 and 51 hits cell 1.
            somme += AEtendue(i) + ALigne;
            if (somme > ACoordonnee)
                return i;
        }
        return -1;
    };
    const auto largeur = [this](int32_t i) { return GetColWidths(i); };
    const auto hauteur = [this](int32_t i) { return GetRowHeights(i); };
    const TypeInfosAxe& h = infos.Horz;
    const TypeInfosAxe& v = infos.Vert;
    int32_t colonne;
    // The x coordinate decides which walk answers: the fixed columns from 0, the scrolling ones
    // from FHautGauche, or the pinned ones from the grid's extent. These are the same starting
    // points as in Paint, and the two must change together.
    if (AX < h.LimiteFixe)
        colonne = marcher(0, 0, FFixedCols - 1, AX, h.LargeurLigne, largeur);
    else if (infos.ColonnesToutesVisibles || AX < h.EtendueGrille) {
        // With every column shown the right fixed ones follow the others and answer hits too.
        const int32_t derniere = infos.ColonnesToutesVisibles ? FColCount - 1 : FColCount - FRightFixedCols - 1;
        colonne = marcher(h.LimiteFixe - FDecalageHorizontal, FHautGauche.X, derniere, AX, h.LargeurLigne, largeur);
    } else
        colonne = marcher(h.EtendueGrille, FColCount - FRightFixedCols, FColCount - 1, AX, h.LargeurLigne, largeur);
    int32_t ligne;
    if (AY < v.LimiteFixe)
        ligne = marcher(0, 0, FFixedRows - 1, AY, v.LargeurLigne, hauteur);
    else
        ligne = marcher(v.LimiteFixe, FHautGauche.Y, FRowCount - 1, AY, v.LargeurLigne, hauteur);
    // A miss on one axis makes the whole cell a miss, so callers can test X alone, as
    // SourisEnfoncee does.
    if (colonne < 0 || ligne < 0)
        return hors;
    return TListCoord{colonne, ligne};
}

void TZubCustomAbstractList::SourisVersCellule(int32_t AX, int32_t AY, int32_t& ACol, int32_t& ARow) const
{
    const TListCoord cellule = CelluleSousSouris(AX, AY);
    ACol = cellule.X;
    ARow = cellule.Y;
}

void TZubCustomAbstractList::Invalider(const QRect& ARect)
{
    // RectangleBloc gives an empty rectangle for cells out of view, so callers can pass its result
    // on without testing it.
    if (FFenetre != nullptr && !ARect.isEmpty())
        FFenetre->Invalider(ARect);
}

void TZubCustomAbstractList::InvaliderToutLeControle()
{
    if (FFenetre != nullptr)
        FFenetre->InvaliderTout();
}

void TZubCustomAbstractList::InvaliderCellule(int32_t ACol, int32_t ARow)
{
    Invalider(RectangleBloc(ACol, ARow, ACol, ARow, true));
}

void TZubCustomAbstractList::InvaliderLigne(int32_t ARow)
{
    if (FFenetre == nullptr || ARow < 0 || ARow >= FRowCount || FColCount == 0)
        return;
    const QRect rect = RectangleBloc(0, ARow, FColCount - 1, ARow, true);
    // The block gives the top and the height, but the width is the whole client's, which covers
    // the pinned columns and the strip after the last column too.
    if (!rect.isEmpty())
        Invalider(QRect(0, rect.y(), TailleClient().width(), rect.height()));
}

void TZubCustomAbstractList::InvaliderListe()
{
    // The cells a ghost or a hint described may be gone.
    LibererFantome();
    InvaliderToutLeControle();
}

// --- Scrolling ---

TListCoord TZubCustomAbstractList::CalculerHautGaucheMax() const
{
    // The fixed part is enough here: the result must depend on the room and the extents, not on
    // the present FHautGauche.
    const TypeInfosDessin infos = CalculerInfosFixes();
    TListCoord max{FFixedCols, FFixedRows};
    const int32_t derniereColonne = FColCount - FRightFixedCols - 1;
    const int32_t largeurDisponible = infos.Horz.EtendueGrille - infos.Horz.LimiteFixe;
    int32_t somme = 0;
    for (int32_t i = derniereColonne; i >= FFixedCols; --i) {
        somme += GetColWidths(i) + infos.Horz.LargeurLigne;
        // Walking back from the last cell, the first one from which the rest still fits is kept.
        // With 10 rows of 20 plus a line of 1 and a room of 100, four rows take 84 and five would
        // take 105, so the answer is row 6. The last cell is accepted even if it alone is too
        // large; otherwise it could not be reached.
        if (somme > largeurDisponible && i != derniereColonne)
            break;
        max.X = i;
        if (somme > largeurDisponible)
            break;
    }
    const int32_t hauteurDisponible = infos.Vert.TailleClient + infos.Vert.LargeurLigne - infos.Vert.LimiteFixe;
    somme = 0;
    for (int32_t i = FRowCount - 1; i >= FFixedRows; --i) {
        somme += GetRowHeights(i) + infos.Vert.LargeurLigne;
        if (somme > hauteurDisponible && i != FRowCount - 1)
            break;
        max.Y = i;
        if (somme > hauteurDisponible)
            break;
    }
    max.X = std::max(max.X, FFixedCols);
    max.Y = std::max(max.Y, FFixedRows);
    return max;
}

bool TZubCustomAbstractList::DefilementVerticalPossible() const
{
    return CalculerHautGaucheMax().Y > FFixedRows;
}

bool TZubCustomAbstractList::DefilementHorizontalPossible() const
{
    // A single column has no other to scroll to, so it scrolls by pixels inside its own width.
    if (FColCount == 1)
        return DecalageHorizontalMax() > 0;
    return CalculerHautGaucheMax().X > FFixedCols;
}

int32_t TZubCustomAbstractList::PositionDefilementVertical() const
{
    // Nothing to scroll (every row fits): the division would be by zero; the bar stays at 0.
    const int32_t etendue = CalculerHautGaucheMax().Y - FFixedRows;
    if (etendue <= 0)
        return 0;
    return std::clamp(MulDivListe(FHautGauche.Y - FFixedRows, PositionDefilementMax, etendue), -PositionDefilementMax,
                      PositionDefilementMax);
}

int32_t TZubCustomAbstractList::PositionDefilementHorizontal() const
{
    // With one column the bar's position is the pixel offset itself; otherwise it is a share of
    // PositionDefilementMax, so the range changes meaning with the number of columns.
    if (FColCount == 1)
        return FDecalageHorizontal;
    // No scrolling column, or all of them fit: nothing to divide by.
    const int32_t etendue = CalculerHautGaucheMax().X - FFixedCols;
    if (etendue <= 0)
        return 0;
    return MulDivListe(FHautGauche.X - FFixedCols, PositionDefilementMax, etendue);
}

int32_t TZubCustomAbstractList::DecalageHorizontalMax() const
{
    if (FColCount != 1)
        return 0;
    // A column of 500 in a client of 300 can move by 200 pixels; one that fits gives 0, and so
    // does a grid with several columns.
    return std::max(0, GetColWidths(0) - TailleClient().width());
}

void TZubCustomAbstractList::MettreAJourPositionsBarres()
{
    // With no bars asked for, the window is left alone, not told of empty ranges.
    if (FFenetre == nullptr || FScrollBars == TScrollStyle::ssNone)
        return;
    const bool horz = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    const bool vert = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    // A maximum of 0 says that there is nothing to scroll that way, and the position is then sent
    // as 0 without being computed.
    const int32_t maxHorz = !horz ? 0
                                  : (FColCount == 1 ? DecalageHorizontalMax()
                                                    : (DefilementHorizontalPossible() ? PositionDefilementMax : 0));
    const int32_t maxVert = vert && DefilementVerticalPossible() ? PositionDefilementMax : 0;
    FFenetre->AppliquerBarres(maxHorz, maxHorz != 0 ? PositionDefilementHorizontal() : 0, maxVert,
                              maxVert != 0 ? PositionDefilementVertical() : 0);
}

void TZubCustomAbstractList::MettreAJourDefilement()
{
    // The vertical bar's appearance changes the client width, hence the horizontal range: a
    // second pass settles it.
    for (int passe = 0; passe < 2; ++passe) {
        const QSize avant = TailleClient();
        MettreAJourPositionsBarres();
        if (TailleClient() == avant)
            break;
        InvaliderToutLeControle();
    }
    // Removing rows or enlarging the window can leave the view past its last useful start: a first
    // row of 8 comes back to 6 when 6 is the new maximum.
    const TListCoord max = CalculerHautGaucheMax();
    TListCoord hautGauche{std::min(FHautGauche.X, max.X), std::min(FHautGauche.Y, max.Y)};
    // The view must not start in the fixed cells either; the inner min keeps it on an existing
    // cell when the fixed ones fill the grid.
    hautGauche.X = std::max(hautGauche.X, std::min(FFixedCols, std::max(0, FColCount - 1)));
    hautGauche.Y = std::max(hautGauche.Y, std::min(FFixedRows, std::max(0, FRowCount - 1)));
    if (FColCount == 1 && FDecalageHorizontal > DecalageHorizontalMax())
        DefinirDecalage(DecalageHorizontalMax());
    if (hautGauche != FHautGauche)
        AppliquerHautGauche(hautGauche);
}

void TZubCustomAbstractList::DeplacerHautGauche(int32_t ALeftCol, int32_t ATopRow)
{
    // This limits the position to existing cells, not to the furthest useful start, nor does it
    // keep it out of the fixed cells: ModifierDefilement applies those bounds before calling.
    const TListCoord nouveau{std::clamp(ALeftCol, 0, std::max(0, FColCount - 1)),
                             std::clamp(ATopRow, 0, std::max(0, FRowCount - 1))};
    // An unchanged position returns before TopLeftChanged, so handlers hear of real moves only.
    if (nouveau == FHautGauche)
        return;
    AppliquerHautGauche(nouveau);
}

void TZubCustomAbstractList::AppliquerHautGauche(const TListCoord& ANouveau)
{
    const TListCoord ancien = FHautGauche;
    // The geometry is read before FHautGauche changes, while it still describes what is on the
    // screen.
    const TypeInfosDessin infos = CalculerInfosDessin();
    FHautGauche = ANouveau;
    // At this point FHautGauche already holds the new position, but the window's contents have not
    // moved yet; TopLeftChanged comes after they have.
    PreTopLeftChanged(ancien, ANouveau);
    MettreAJourPositionsBarres();
    if (FFenetre != nullptr) {
        // The pixel distance between two first cells, given up past the scrolling area.
        const auto distance = [&](int32_t ADe, int32_t AA, bool AHorizontal, int32_t AZone) -> int32_t {
            const int32_t lw = AHorizontal ? infos.Horz.LargeurLigne : infos.Vert.LargeurLigne;
            int32_t somme = 0;
            for (int32_t i = std::min(ADe, AA); i < std::max(ADe, AA); ++i) {
                somme += (AHorizontal ? GetColWidths(i) : GetRowHeights(i)) + lw;
                if (somme > AZone)
                    return -1;
            }
            // Going to later cells moves the contents back, hence the minus sign: from row 3 to
            // row 5, with rows of 20 plus a line of 1, the shift is -42.
            return ADe < AA ? -somme : somme;
        };
        const int32_t zoneHorz = infos.Horz.EtendueGrille - infos.Horz.LimiteFixe;
        const int32_t zoneVert = infos.Vert.TailleClient - infos.Vert.LimiteFixe;
        const int32_t dx = ancien.X == ANouveau.X ? 0 : distance(ancien.X, ANouveau.X, true, zoneHorz);
        const int32_t dy = ancien.Y == ANouveau.Y ? 0 : distance(ancien.Y, ANouveau.Y, false, zoneVert);
        // Past the size of the scrolling area nothing on screen can be reused, so the window is
        // repainted whole. A true shift of -1 looks like the mark for too far and takes this path
        // as well.
        const bool tropLoin = (ancien.X != ANouveau.X && (dx == -1 || std::abs(dx) >= zoneHorz)) ||
                              (ancien.Y != ANouveau.Y && (dy == -1 || std::abs(dy) >= zoneVert));
        if (tropLoin)
            FFenetre->InvaliderTout();
        else {
            // The fixed rows scroll horizontally only, the fixed columns vertically only.
            if (dx != 0)
                FFenetre->DefilerContenu(
                    dx, 0, RectLTRB(infos.Horz.LimiteFixe, 0, infos.Horz.EtendueGrille, infos.Vert.TailleClient));
            if (dy != 0)
                FFenetre->DefilerContenu(
                    0, dy, RectLTRB(0, infos.Vert.LimiteFixe, infos.Horz.TailleClient, infos.Vert.TailleClient));
        }
    }
    TopLeftChanged();
}

void TZubCustomAbstractList::SetDecalageHorizontal(int32_t AValeur)
{
    if (AValeur == FDecalageHorizontal)
        return;
    // The value is stored as given, with no bound and no movement on screen; DefinirDecalage does
    // both around this call.
    FDecalageHorizontal = AValeur;
    if (SurDecalageHorizontal)
        SurDecalageHorizontal(*this, AValeur);
}

void TZubCustomAbstractList::DefinirDecalage(int32_t ANouveau)
{
    const int32_t nouveau = std::clamp(ANouveau, 0, DecalageHorizontalMax());
    // The contents move opposite to the offset: going from 0 to 30 scrolls them by -30.
    const int32_t ecart = FDecalageHorizontal - nouveau;
    if (ecart == 0)
        return;
    SetDecalageHorizontal(nouveau);
    if (FFenetre != nullptr) {
        const TypeInfosDessin infos = CalculerInfosFixes();
        FFenetre->DefilerContenu(ecart, 0,
                                 RectLTRB(0, infos.Vert.LimiteFixe, infos.Horz.TailleClient, infos.Vert.TailleClient));
        // The fixed rows are outside the scrolled rectangle, so the header row is repainted in
        // full at its new offset.
        InvaliderLigne(0);
    }
    MettreAJourPositionsBarres();
}

void TZubCustomAbstractList::ModifierDefilement(bool AVertical, TypeActionDefilement AAction, int32_t APosition)
{
    // An open edit blocks scrolling, which would move the cell away from under its input.
    if (EditionEnCours)
        return;
    if (OnBeforeScroll)
        OnBeforeScroll(*this);
    // A list that allows modification does not take the focus when it is scrolled.
    if (FFenetre != nullptr && (FZubOptions & AvecModification) == 0)
        FFenetre->PrendreFocus();
    if (!AVertical && FColCount == 1) {
        // The step of a single column is the window's LargeurZero, or 8 pixels without a window.
        // The switch may go past either end, since DefinirDecalage brings the offset back into
        // range.
        const int32_t ligne = FFenetre != nullptr ? FFenetre->LargeurZero() : 8;
        const int32_t page = TailleClient().width();
        int32_t nouveau = FDecalageHorizontal;
        switch (AAction) {
        case TypeActionDefilement::adLigneHaut: nouveau -= ligne; break;
        case TypeActionDefilement::adLigneBas: nouveau += ligne; break;
        case TypeActionDefilement::adPageHaut: nouveau -= page; break;
        case TypeActionDefilement::adPageBas: nouveau += page; break;
        case TypeActionDefilement::adPosition:
        case TypeActionDefilement::adSuivi: nouveau = APosition; break;
        case TypeActionDefilement::adHaut: nouveau = 0; break;
        case TypeActionDefilement::adBas: nouveau = DecalageHorizontalMax(); break;
        }
        DefinirDecalage(nouveau);
        return;
    }
    const TListCoord max = CalculerHautGaucheMax();
    const int32_t fixes = AVertical ? FFixedRows : FFixedCols;
    const int32_t plusGrand = AVertical ? max.Y : max.X;
    const int32_t courant = AVertical ? FHautGauche.Y : FHautGauche.X;
    int32_t nouveau = courant;
    switch (AAction) {
    case TypeActionDefilement::adLigneHaut: nouveau = courant - 1; break;
    case TypeActionDefilement::adLigneBas: nouveau = courant + 1; break;
    case TypeActionDefilement::adPageBas:
        // A row taller than the view gives a visible count of 0, so the page is at least one cell;
        // otherwise paging would stop there.
        nouveau = courant + std::max(1, AVertical ? VisibleRowCount() : VisibleColCount());
        break;
    case TypeActionDefilement::adPageHaut: {
        // As many as would fit above the current top.
        const TypeInfosDessin infos = CalculerInfosFixes();
        const int32_t zone = AVertical ? infos.Vert.TailleClient - infos.Vert.LimiteFixe
                                       : infos.Horz.EtendueGrille - infos.Horz.LimiteFixe;
        const int32_t lw = AVertical ? infos.Vert.LargeurLigne : infos.Horz.LargeurLigne;
        int32_t somme = 0, nombre = 0;
        // The cells above may have other sizes than those in view, so they are measured one by
        // one. With a zone of 100 and rows of 20 plus a line of 1, four fit, and from row 10 the
        // page goes to row 6.
        for (int32_t i = courant - 1; i >= fixes; --i) {
            somme += (AVertical ? GetRowHeights(i) : GetColWidths(i)) + lw;
            if (somme > zone)
                break;
            ++nombre;
        }
        nouveau = courant - std::max(1, nombre);
        break;
    }
    case TypeActionDefilement::adSuivi:
        // Without goThumbTracking the view does not follow the thumb and waits for adPosition. The
        // one-column case above follows it whatever the option.
        if ((FOptions & goThumbTracking) == 0)
            return;
        [[fallthrough]];
    case TypeActionDefilement::adPosition:
        // The inverse of PositionDefilementVertical: with 1 fixed row and a furthest start of 21,
        // half of PositionDefilementMax gives 1 + 10 = row 11.
        nouveau = fixes + MulDivListe(std::clamp(APosition, 0, PositionDefilementMax), plusGrand - fixes,
                                      PositionDefilementMax);
        break;
    case TypeActionDefilement::adHaut: nouveau = fixes; break;
    case TypeActionDefilement::adBas: nouveau = plusGrand; break;
    }
    // The steps above may leave the range, for instance one line up from the first row; they are
    // brought back here, once for the whole switch.
    nouveau = std::clamp(nouveau, fixes, std::max(fixes, plusGrand));
    if (AVertical)
        DeplacerHautGauche(FHautGauche.X, nouveau);
    else
        DeplacerHautGauche(nouveau, FHautGauche.Y);
    InvaliderToutLeControle();
}

bool TZubCustomAbstractList::Molette(bool AVersLeBas)
{
    if (EditionEnCours)
        return false;
    const TListCoord max = CalculerHautGaucheMax();
    // The wheel moves one row per call. At either end nothing moves, yet the result is still true;
    // false is kept for an edit under way.
    if (AVersLeBas && FHautGauche.Y < max.Y)
        SetLigneHaut(FHautGauche.Y + 1);
    else if (!AVersLeBas && FHautGauche.Y > FFixedRows)
        SetLigneHaut(FHautGauche.Y - 1);
    return true;
}

void TZubCustomAbstractList::RendreVisible(const TListCoord& ACellule)
{
    // Fixed cells are in view whatever the scrolling, so a request for one is taken as a request
    // for the first scrolling cell on that axis.
    const TListCoord cellule{std::max(ACellule.X, FFixedCols), std::max(ACellule.Y, FFixedRows)};
    const TypeInfosDessin infos = CalculerInfosDessin();
    if (cellule.X >= FHautGauche.X && cellule.X <= infos.Horz.DerniereVisible && cellule.Y >= FHautGauche.Y &&
        cellule.Y <= infos.Vert.DerniereVisible)
        return;
    // The first cell from which ADerniere is the last fully visible one.
    const auto premierePour = [](int32_t ADerniere, int32_t AFixes, int32_t AZone, int32_t ALigne,
                                 const auto& AEtendue) {
        int32_t somme = 0;
        int32_t premiere = ADerniere;
        for (int32_t i = ADerniere; i >= AFixes; --i) {
            somme += AEtendue(i) + ALigne;
            // Walking back from the wanted cell, cells are added while they fit: for row 9 in a
            // zone of 100, with rows of 20 plus a line of 1, the view starts at row 6. The wanted
            // cell is kept even if it alone is too large.
            if (somme > AZone && i != ADerniere)
                break;
            premiere = i;
        }
        return premiere;
    };
    TListCoord hautGauche = FHautGauche;
    // A cell before the view becomes the first one, and a cell after it becomes the last, so the
    // view moves no further than it must. A pinned column asks for no horizontal scroll.
    if (cellule.X < FHautGauche.X)
        hautGauche.X = cellule.X;
    else if (cellule.X > infos.Horz.DerniereVisible && cellule.X < FColCount - FRightFixedCols)
        hautGauche.X = premierePour(cellule.X, FFixedCols, infos.Horz.EtendueGrille - infos.Horz.LimiteFixe,
                                    infos.Horz.LargeurLigne, [this](int32_t i) { return GetColWidths(i); });
    if (cellule.Y < FHautGauche.Y)
        hautGauche.Y = cellule.Y;
    else if (cellule.Y > infos.Vert.DerniereVisible)
        hautGauche.Y = premierePour(cellule.Y, FFixedRows,
                                    infos.Vert.TailleClient + infos.Vert.LargeurLigne - infos.Vert.LimiteFixe,
                                    infos.Vert.LargeurLigne, [this](int32_t i) { return GetRowHeights(i); });
    DeplacerHautGauche(hautGauche.X, hautGauche.Y);
}

// --- Column sizing and moving ---

bool TZubCustomAbstractList::CalculerEtatRedimensionnement(int32_t AX, int32_t AY, int32_t& AIndex, int32_t& APosition,
                                                           int32_t& ADecalage) const
{
    if ((FOptions & goColSizing) == 0)
        return false;
    const TypeInfosDessin infos = CalculerInfosDessin();
    const TypeInfosAxe& h = infos.Horz;
    // Only the header takes part: below the fixed rows, on the fixed columns and on the pinned
    // ones, the mouse does not size.
    if (AY < 0 || AY >= infos.Vert.LimiteFixe || AX <= h.LimiteFixe || AX >= h.EtendueGrille)
        return false;
    const int32_t lw = h.LargeurLigne;
    // The border can be caught over at least 7 pixels, centred on the line: with a line of 1, the
    // band runs from 3 pixels before the border to 3 after it.
    const int32_t largeurBande = lw < 7 ? 7 : lw;
    const int32_t avantBord = lw < 7 ? (7 - lw) / 2 : 0;
    const int32_t derniere = infos.ColonnesToutesVisibles ? FColCount - 1 : FColCount - FRightFixedCols - 1;
    int32_t x = h.LimiteFixe - FDecalageHorizontal;
    for (int32_t colonne = FHautGauche.X; colonne <= derniere && x < h.EtendueGrille; ++colonne) {
        const int32_t bord = x + GetColWidths(colonne);
        int32_t debutBande = bord - avantBord;
        // When the border lies beyond the edge of the scrolling area, the band is brought back
        // just inside it, so a column that is cut off can still be sized.
        if (bord + lw > h.EtendueGrille)
            debutBande = h.EtendueGrille - largeurBande;
        if (AX >= debutBande && AX < debutBande + largeurBande) {
            // The handler takes a list it may change, while this method is const, hence the cast.
            if (SurAutoriserTailleColonne &&
                !SurAutoriserTailleColonne(const_cast<TZubCustomAbstractList&>(*this), colonne))
                return false;
            AIndex = colonne;
            APosition = bord;
            // The distance between the mouse and the border is kept for the whole drag: a border
            // at 100 caught at 98 gives 2, and the border then stays 2 pixels ahead of the mouse
            // instead of jumping to it.
            ADecalage = bord - AX;
            return true;
        }
        x = bord + lw;
    }
    return false;
}

QRect TZubCustomAbstractList::LigneSuivi() const
{
    const TypeInfosDessin infos = CalculerInfosDessin();
    // FEtatGrille is 3 while a column is sized, 5 while a column is moved and 4 while a row is
    // moved; other values have no line to show.
    switch (FEtatGrille) {
    case 3: return QRect(FPositionTaille, 0, 1, infos.Vert.LimiteGrille);
    case 5: {
        const QRect cible = RectangleBloc(FPositionDeplacement, 0, FPositionDeplacement, 0, true);
        if (cible.isEmpty())
            return QRect();
        // The mark stands on the side where the cell will land: after the target when moving
        // forward, before it when moving back.
        const int32_t x = FPositionDeplacement > FIndexDeplacement ? Droite(cible) : cible.x();
        return QRect(x - 2, 0, 5, infos.Vert.TailleClient);
    }
    case 4: {
        const QRect cible = RectangleBloc(0, FPositionDeplacement, 0, FPositionDeplacement, true);
        if (cible.isEmpty())
            return QRect();
        const int32_t y = FPositionDeplacement > FIndexDeplacement ? Bas(cible) : cible.y();
        return QRect(0, y - 2, infos.Horz.TailleClient, 5);
    }
    default: return QRect();
    }
}

bool TZubCustomAbstractList::SourisEnfoncee(int32_t AX, int32_t AY)
{
    int32_t index = 0, position = 0, decalage = 0;
    // Sizing is tried before moving, because the band around a border lies over header cells that
    // could also start a move.
    if (CalculerEtatRedimensionnement(AX, AY, index, position, decalage)) {
        FEtatGrille = 3;
        FIndexTaille = index;
        FDecalageTaille = decalage;
        FPositionTaille = AX + decalage;
        Invalider(LigneSuivi());
        return true;
    }
    const TListCoord cellule = CelluleSousSouris(AX, AY);
    if (cellule.X < 0)
        return false;
    // At the press the handler gets the same column as source and target, which asks whether that
    // column may be moved at all.
    if ((FOptions & goColMoving) != 0 && cellule.Y < FFixedRows && cellule.X >= FFixedCols &&
        (!SurAutoriserDeplacementColonne || SurAutoriserDeplacementColonne(*this, cellule.X, cellule.X))) {
        FEtatGrille = 5;
        FIndexDeplacement = cellule.X;
        FPositionDeplacement = cellule.X;
        Invalider(LigneSuivi());
        return true;
    }
    if ((FOptions & goRowMoving) != 0 && cellule.X < FFixedCols && cellule.Y >= FFixedRows) {
        FEtatGrille = 4;
        FIndexDeplacement = cellule.Y;
        FPositionDeplacement = cellule.Y;
        Invalider(LigneSuivi());
        return true;
    }
    return false;
}

void TZubCustomAbstractList::SourisDeplacee(int32_t AX, int32_t AY)
{
    if (FEtatGrille == 0)
        return;
    // The mark is worked out from the present state, so its old place has to be taken before the
    // position changes.
    const QRect avant = LigneSuivi();
    if (FEtatGrille == 3)
        FPositionTaille = AX + FDecalageTaille;
    else {
        const QSize client = TailleClient();
        // The mouse may leave the window during a drag, so its position is brought back to the
        // nearest pixel inside and the drag still finds a cell.
        const TListCoord cellule = CelluleSousSouris(std::clamp(AX, 0, std::max(0, client.width() - 1)),
                                                     std::clamp(AY, 0, std::max(0, client.height() - 1)));
        const int32_t cible = FEtatGrille == 5 ? cellule.X : cellule.Y;
        const int32_t fixes = FEtatGrille == 5 ? FFixedCols : FFixedRows;
        // A target among the fixed cells is ignored, and so is a miss, whose -1 is below the fixed
        // count. The last accepted target then stays.
        if (cible >= fixes && cible != FPositionDeplacement &&
            (FEtatGrille != 5 || !SurAutoriserDeplacementColonne ||
             SurAutoriserDeplacementColonne(*this, FIndexDeplacement, cible)))
            FPositionDeplacement = cible;
    }
    const QRect apres = LigneSuivi();
    if (avant != apres) {
        Invalider(avant);
        Invalider(apres);
    }
}

void TZubCustomAbstractList::SourisRelachee(int32_t AX, int32_t AY)
{
    if (FEtatGrille == 0)
        return;
    SourisDeplacee(AX, AY);
    // The mark must be erased while FEtatGrille still says which one it is; once the state is 0,
    // LigneSuivi is empty.
    Invalider(LigneSuivi());
    const uint8_t etat = FEtatGrille;
    FEtatGrille = 0;
    if (etat == 3) {
        const QRect colonne = RectangleBloc(FIndexTaille, 0, FIndexTaille, 0);
        // A column no longer in view has no rectangle, so its left is taken as the end of the
        // fixed columns.
        const int32_t gauche = colonne.isEmpty() ? CalculerInfosFixes().Horz.LimiteFixe : colonne.x();
        const int32_t largeur = FPositionTaille - gauche;
        // The new width runs from the column's left to the border: a left of 101 and a border at
        // 181 give 80. A border dragged to the left edge or before it leaves the width unchanged.
        if (largeur > 1)
            SetColWidths(FIndexTaille, largeur);
        return;
    }
    TerminerDeplacement(etat == 5);
}

void TZubCustomAbstractList::TerminerDeplacement(bool AColonnes)
{
    const int32_t de = FIndexDeplacement;
    const int32_t a = FPositionDeplacement;
    if (de == a)
        return;
    const auto deplacer = [&](std::vector<int32_t>& AValeurs) {
        // An empty array means that the default applies throughout, so there is nothing to move.
        if (AValeurs.empty() || std::max(de, a) >= int32_t(AValeurs.size()))
            return;
        // The cells between the two places shift by one: moving 0 to 2 turns [10, 20, 30, 40] into
        // [20, 30, 10, 40].
        if (de < a)
            std::rotate(AValeurs.begin() + de, AValeurs.begin() + de + 1, AValeurs.begin() + a + 1);
        else
            std::rotate(AValeurs.begin() + a, AValeurs.begin() + de, AValeurs.begin() + de + 1);
    };
    // Gives the new index of a cell, so that the current cell and the anchor stay on the same
    // contents: moving 0 to 2 sends 0 to 2, 1 to 0 and 2 to 1, and leaves 3 alone.
    const auto suivre = [&](int32_t APosition) {
        if (APosition == de)
            return a;
        if (de < a && APosition > de && APosition <= a)
            return APosition - 1;
        if (de > a && APosition >= a && APosition < de)
            return APosition + 1;
        return APosition;
    };
    InvaliderToutLeControle();
    if (AColonnes) {
        deplacer(FColWidths);
        deplacer(FTabStops);
        FCourant.X = suivre(FCourant.X);
        FAncre.X = suivre(FAncre.X);
        // The handler runs once the widths, the tab stops and the current cell have moved, so it
        // sees the new order. For rows, the change of heights is announced before the move.
        ColumnMoved(de, a);
        ColWidthsChanged();
    } else {
        deplacer(FRowHeights);
        FCourant.Y = suivre(FCourant.Y);
        FAncre.Y = suivre(FAncre.Y);
        RowHeightsChanged();
        RowMoved(de, a);
    }
}

// --- TZubDrawAbstractList ---

void TZubDrawAbstractList::RowCountChanged()
{
    if (OnRowCountChanged)
        OnRowCountChanged(*this);
}

void TZubDrawAbstractList::ColumnMoved(int32_t AFrom, int32_t ATo)
{
    if (OnColumnMoved)
        OnColumnMoved(*this, AFrom, ATo);
}

void TZubDrawAbstractList::RowMoved(int32_t AFrom, int32_t ATo)
{
    if (OnRowMoved)
        OnRowMoved(*this, AFrom, ATo);
}

void TZubDrawAbstractList::DrawCell(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(*this, ACol, ARow, ARect, AState);
}

bool TZubDrawAbstractList::SelectCell(int32_t ACol, int32_t ARow)
{
    // With no handler, or one that leaves the flag alone, the cell is accepted; a handler must
    // clear it to refuse.
    bool accepte = true;
    if (OnSelectCell)
        OnSelectCell(*this, ACol, ARow, accepte);
    return accepte;
}

void TZubDrawAbstractList::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(*this);
}

void TZubDrawAbstractList::PreTopLeftChanged(const TListCoord& AAncien, const TListCoord& ANouveau)
{
    if (OnPreTopLeftChanged)
        OnPreTopLeftChanged(*this, AAncien, ANouveau);
}

} // namespace orv
