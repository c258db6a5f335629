#pragma once
// How a report divides a sheet: the block a printable draws in (rows from a reference row,
// cells through the printable's column layout), the grid of equal cells a sheet is cut into,
// and the rectangles kept for page numbers until every page exists.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "printing/DessinImp.h"
#include "printing/OptionsImpression.h"

#include <QSize>
#include <set>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ImpressionBloc_RS_EspaceInsuffisant,
                   u"La zone d'impression déterminée par les paramètres d'impression (taille de police, marges ...) "
                   u"n'est pas suffisamment grande pour imprimer les grilles d'emplois du temps définies.")
ORV_RESOURCESTRING(ImpressionBloc_RS_Page, u"Page")
ORV_RESOURCESTRING(ImpressionBloc_RS_CelluleSansColonnes,
                   u"Cellule demandée par colonne sans disposition des colonnes.")
ORV_RESOURCESTRING(ImpressionUtil_RS_InterruptionImpression, u"Interruption impression utilisateur")

class EExceptionImpression : public Exception
{
    ORV_CLASSE(EExceptionImpression, Exception)
public:
    using Exception::Exception;
};
// A fault the user can mend (margins, font sizes): shown as it is.
class EExceptionImpressionAnnoncee : public EExceptionImpression
{
    ORV_CLASSE(EExceptionImpressionAnnoncee, EExceptionImpression)
public:
    using EExceptionImpression::EExceptionImpression;
};
class EExceptionImpressionAucuneDonnee : public EExceptionImpression
{
    ORV_CLASSE(EExceptionImpressionAucuneDonnee, EExceptionImpression)
public:
    EExceptionImpressionAucuneDonnee() : EExceptionImpression(QStringLiteral("Aucune donnée à imprimer !")) {}
};
// One element of a printable could not be drawn: it is skipped.
class EExceptionImpressionErreur : public EExceptionImpression
{
    ORV_CLASSE(EExceptionImpressionErreur, EExceptionImpression)
public:
    using EExceptionImpression::EExceptionImpression;
};
class EExceptionImpressionInterruption : public EExceptionImpression
{
    ORV_CLASSE(EExceptionImpressionInterruption, EExceptionImpression)
public:
    EExceptionImpressionInterruption() : EExceptionImpression(ImpressionUtil_RS_InterruptionImpression()) {}
};
// Ends the current source only; the generation goes on with the next.
class EAbortImpressionSource : public EAbort
{
    ORV_CLASSE(EAbortImpressionSource, EAbort)
public:
    using EAbort::EAbort;
};

class TColonnesImprimable
{
public:
    virtual ~TColonnesImprimable() = default;
    virtual int GetOffsetColonne(int ANum) const = 0;
    virtual int GetLargeurColonne(int ANum) const = 0;
    virtual void SetLargeurVisible(int AValue) { FLargeurVisible = AValue; }
    int LargeurVisible() const { return FLargeurVisible; }

private:
    int FLargeurVisible = 0;
};

class TBlocImpression
{
public:
    void Reset(Canvas* ACanvas, const TRectImp& ARect);
    void InitPositions();
    void SetColonnes(TColonnesImprimable* AVal);
    void SetHauteurCellule(int AValue);
    int HauteurCellule() const { return FHauteurCellule; }
    void SetNbLignesLibres(int AValue);
    int GetNbLignesLibres() const;
    void AvancerLigneRef(int ADeltaLignes, bool ANumeroSuit);
    void AvancerLigneRef(double ADeltaLignes);
    void AvancerALaReserve();
    void SetReserve(int AReserve) { FReserve = AReserve; }
    void SetPosLigneRef(int ANumLigne, int APos)
    {
        FNumLigneRef = ANumLigne;
        FPosLigneRef = APos;
    }

    // A request that names a column (or a column count other than -1) needs a column layout:
    // without one it raises EExceptionImpression.
    TRectImp GetCellulesParNombre(int ANumLigne, int ANumCol, int ANbLignes, int ANbCols) const;
    TRectImp GetCellulesParRange(int ANumLigne1, int ANumCol1, int ANumLigne2, int ANumCol2) const;
    TRectImp GetCellule(int ANumLigne, int ANumCol) const { return GetCellulesParNombre(ANumLigne, ANumCol, 1, 1); }
    TRectImp GetLignes(int ANumLigne, int ANbLignes) const { return GetCellulesParNombre(ANumLigne, 0, ANbLignes, -1); }
    void EncadrerRect(const TRectImp& ARect, TypeTraitsCellule ATraits);
    void PeindreRect(const TRectImp& ARect, int32_t AColor);
    int PremierPixelYLibre() const { return FRect.Top + FPosLigneRef; }

    Canvas& GetCanvas() const { return *FCanvas; }
    const TRectImp& Rect() const { return FRect; }
    QSize Taille() const { return QSize(FRect.Largeur(), FRect.Hauteur()); }

private:
    int HauteurRestante() const { return FRect.Hauteur() - FReserve - FPosLigneRef; }

    Canvas* FCanvas = nullptr;
    TRectImp FRect;
    int FReserve = 0;
    int FHauteurCellule = 0;
    int FNumLigneRef = 0;
    int FPosLigneRef = 0;
    TColonnesImprimable* FColonnes = nullptr;
};

class TRepartiteurBloc
{
public:
    virtual ~TRepartiteurBloc() = default;
    // (columns, rows) holding ANbBlocTotal equal cells; landscape exchanges the two.
    virtual QSize RepartirBlocs(int ANbBlocTotal, TPrinterOrientation AOrientation) const;
    virtual std::set<int> NbExactsPourRepartirBlocs() const;
};

class TReservationRectsNumeroPage
{
public:
    TPoliceImpression Police{QStringLiteral("Arial"), 8, 3};
    TAlignment Alignement = TAlignment::taRightJustify;
    bool Gras = false;
    bool AvecPageTotale = true;
    bool LibellePage = true;
    bool AvecPageDeDocumentUnique = false;

    void Vider() { FCouples.clear(); }
    bool EstVide() const { return FCouples.empty(); }
    bool AjouterPage(int ANumeroPage);
    TRectImp DernierRect() const;
    void SetDernierRect(const TRectImp& ARect);
    TRectImp GetRectPageNumero(int ANumeroPage) const;
    int NombreElements() const { return int(FCouples.size()); }
    QString Texte(int ANumero, int ATotal) const;
    int LargeurTexteEnPixels(Canvas& ACanvas) const;

private:
    std::vector<std::pair<int, TRectImp>> FCouples;
};

} // namespace orv
