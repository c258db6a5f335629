/*
 * Computes where rows, columns and page numbers fall on a printed sheet. A block measures rows
 * from a reference row, a number paired with a vertical position, and asks the column layout for
 * horizontal offsets. Reset comes first, since it supplies the canvas and rectangle the other
 * calls use; reserve, columns and row height follow. The grid table and the page-number list are
 * independent of the block.
 */
#include "printing/BlocImpression.h"

#include "printing/ConvertisseurUnitesImp.h"

#include <cmath>

namespace orv {

void TBlocImpression::Reset(Canvas* ACanvas, const TRectImp& ARect)
{
    FCanvas = ACanvas;
    FRect = ARect;
    // Clears the reserve as well as the reference row, and the columns are dropped below, so both
    // must be set again after a Reset. The row height starts as the whole block.
    InitPositions();
    FHauteurCellule = ARect.Hauteur();
    FColonnes = nullptr;
}

void TBlocImpression::InitPositions()
{
    FNumLigneRef = 0;
    FPosLigneRef = 0;
    FReserve = 0;
}

void TBlocImpression::SetColonnes(TColonnesImprimable* AVal)
{
    FColonnes = AVal;
    // The layout receives the block's width here, before any offset is asked of it. The pointer is
    // kept but not deleted by the block.
    if (FColonnes != nullptr)
        FColonnes->SetLargeurVisible(FRect.Largeur());
}

void TBlocImpression::SetHauteurCellule(int AValue)
{
    // -1 stands for all the height left between the reference position and the reserve at the time
    // of the call; later moves do not update it.
    FHauteurCellule = AValue == -1 ? HauteurRestante() : AValue;
}

void TBlocImpression::SetNbLignesLibres(int AValue)
{
    if (AValue > 0)
        FHauteurCellule = HauteurRestante() / AValue;
}

int TBlocImpression::GetNbLignesLibres() const
{
    return FHauteurCellule > 0 ? HauteurRestante() / FHauteurCellule : 0;
}

// With ANumeroSuit, number and position move together and existing rows keep their place: at
// height 20, advancing 3 from row 0 leaves row 4 at 80. Without it, row 0 itself moves down to 60.
void TBlocImpression::AvancerLigneRef(int ADeltaLignes, bool ANumeroSuit)
{
    FPosLigneRef += ADeltaLignes * FHauteurCellule;
    if (ANumeroSuit)
        FNumLigneRef += ADeltaLignes;
}

void TBlocImpression::AvancerLigneRef(double ADeltaLignes)
{
    FPosLigneRef += Arrondir(FHauteurCellule * ADeltaLignes);
}

void TBlocImpression::AvancerALaReserve()
{
    // The reserve becomes a single row numbered 0: in a block 1000 high with 100 reserved, it runs
    // from 900 to 1000.
    FPosLigneRef = FRect.Hauteur() - FReserve;
    FNumLigneRef = 0;
    FHauteurCellule = FReserve;
}

TRectImp TBlocImpression::GetCellulesParNombre(int ANumLigne, int ANumCol, int ANbLignes, int ANbCols) const
{
    TRectImp r;
    // With the block's top at 50 and reference row 3 at position 60, row 4 of height 20 starts at
    // 50 + 60 + 20 = 130. Rows before the reference fall above it.
    r.Top = FRect.Top + FPosLigneRef + (ANumLigne - FNumLigneRef) * FHauteurCellule;
    r.Bottom = r.Top + ANbLignes * FHauteurCellule;
    if (FColonnes == nullptr) {
        if (ANumCol != 0 || ANbCols != -1)
            throw EExceptionImpression(ImpressionBloc_RS_CelluleSansColonnes());
        r.Left = FRect.Left;
        r.Right = FRect.Right;
        return r;
    }
    r.Left = FRect.Left + FColonnes->GetOffsetColonne(ANumCol);
    // The right edge is the offset of the column after the last one requested, so the layout must
    // also answer for the number just past its final column. A negative count extends to the
    // block's edge.
    r.Right = ANbCols < 0 ? FRect.Right : FRect.Left + FColonnes->GetOffsetColonne(ANumCol + ANbCols);
    return r;
}

TRectImp TBlocImpression::GetCellulesParRange(int ANumLigne1, int ANumCol1, int ANumLigne2, int ANumCol2) const
{
    // Both ends are included, hence the + 1: rows 2 to 4 make three.
    return GetCellulesParNombre(ANumLigne1, ANumCol1, ANumLigne2 - ANumLigne1 + 1, ANumCol2 - ANumCol1 + 1);
}

void TBlocImpression::EncadrerRect(const TRectImp& ARect, TypeTraitsCellule ATraits)
{
    // Tested before the bounds, so a rectangle without lines raises nothing even when it leaves
    // the block.
    if (ATraits == 0)
        return;
    if (!FRect.Contient(ARect))
        throw EExceptionImpressionAnnoncee(ImpressionBloc_RS_EspaceInsuffisant());
    TDessinImp::EncadrerRect(*FCanvas, ARect, ATraits);
}

void TBlocImpression::PeindreRect(const TRectImp& ARect, int32_t AColor)
{
    TDessinImp::PeindreRect(*FCanvas, ARect, AColor);
}

QSize TRepartiteurBloc::RepartirBlocs(int N, TPrinterOrientation AOrientation) const
{
    // Kept for counts outside 2 to 64. The grids below are for portrait and may hold spare cells:
    // 7 blocks get 2 x 4, turned into 4 x 2 in landscape.
    QSize grille(1, 1);
    if (N == 2)
        grille = {1, 2};
    else if (N == 3)
        grille = {1, 3};
    else if (N == 4)
        grille = {2, 2};
    else if (N >= 5 && N <= 6)
        grille = {2, 3};
    else if (N >= 7 && N <= 8)
        grille = {2, 4};
    else if (N == 9)
        grille = {3, 3};
    else if (N == 10)
        grille = {2, 5};
    else if (N >= 11 && N <= 12)
        grille = {3, 4};
    else if (N >= 13 && N <= 15)
        grille = {3, 5};
    else if (N == 16)
        grille = {4, 4};
    else if (N >= 17 && N <= 18)
        grille = {3, 6};
    else if (N >= 19 && N <= 20)
        grille = {4, 5};
    else if (N >= 21 && N <= 25)
        grille = {5, 5};
    else if (N >= 26 && N <= 36)
        grille = {6, 6};
    else if (N >= 37 && N <= 49)
        grille = {7, 7};
    else if (N >= 50 && N <= 64)
        grille = {8, 8};
    return AOrientation == TPrinterOrientation::poLandscape ? grille.transposed() : grille;
}

std::set<int> TRepartiteurBloc::NbExactsPourRepartirBlocs() const
{
    // The counts that fill their grid with no spare cell; keep them in step with the table in
    // RepartirBlocs.
    return {1, 2, 3, 4, 6, 8, 9, 10, 12, 15, 16, 18, 20, 25, 36, 49, 64};
}

bool TReservationRectsNumeroPage::AjouterPage(int ANumeroPage)
{
    for (const auto& couple : FCouples)
        if (couple.first == ANumeroPage)
            return false;
    FCouples.emplace_back(ANumeroPage, TRectImp{});
    return true;
}

TRectImp TReservationRectsNumeroPage::DernierRect() const
{
    return FCouples.empty() ? TRectImp{} : FCouples.back().second;
}

void TReservationRectsNumeroPage::SetDernierRect(const TRectImp& ARect)
{
    if (!FCouples.empty())
        FCouples.back().second = ARect;
}

TRectImp TReservationRectsNumeroPage::GetRectPageNumero(int ANumeroPage) const
{
    for (const auto& couple : FCouples)
        if (couple.first == ANumeroPage)
            return couple.second;
    return TRectImp{};
}

QString TReservationRectsNumeroPage::Texte(int ANumero, int ATotal) const
{
    QString texte = AvecPageTotale ? QStringLiteral("%1/%2").arg(ANumero).arg(ATotal) : QString::number(ANumero);
    if (LibellePage)
        texte = ImpressionBloc_RS_Page() + QLatin1Char(' ') + texte;
    return texte;
}

int TReservationRectsNumeroPage::LargeurTexteEnPixels(Canvas& ACanvas) const
{
    // The whole state is saved and put back, so measuring does not change the caller's font. The
    // sample 99/99 stands in for numbers not yet known.
    const TEtatCanvas sauve = ACanvas.Etat;
    ACanvas.SetNomPolice(Police.Nom);
    ACanvas.SetHauteurPolice(Police.TailleSouhaiteeEnPixels());
    ACanvas.Etat.Police.setBold(Gras);
    const int largeur = ACanvas.LargeurTexte(Texte(99, 99));
    ACanvas.Etat = sauve;
    return largeur;
}

} // namespace orv
