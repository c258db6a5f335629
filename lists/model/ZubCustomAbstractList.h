#pragma once
// The grid under every list: cells by column and row, fixed title rows, fixed columns at the left
// and right fixed columns pinned at the right edge, a current cell, a set of selected data rows,
// a creation line, and the draw information, painting, geometry, scrolling and column sizing
// that go with them. It is a model: the window it shows in (lists/widgets) is reached through
// IFenetreListe, so that every rule is tested without a display.
//
// Grid rows and columns count from 0; data rows from 1 (data row d is grid row
// d + FixedRows - 1); the creation line is grid row FixedRows - 1 when AvecCreation is set.

#include "foundation/EnsembleCardinal.h"
#include "lists/model/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "platform/vcl/TypesGraphiques.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ZubListe_RS_IndiceHorsLimites, u"Indice de grille hors limites")
ORV_RESOURCESTRING(ZubListe_RS_IndexHorsLimites, u"Index de grille hors limites")
ORV_RESOURCESTRING(ZubListe_RS_TropSupprimees, u"Trop de lignes ou colonnes supprimées")
ORV_RESOURCESTRING(ZubListe_RS_GrilleTropGrande, u"Grille trop grande pour l'opération")
ORV_RESOURCESTRING(ZubListe_RS_ColonnesFixes, u"Le nombre de colonnes fixes doit être inférieur au nombre de colonnes")
ORV_RESOURCESTRING(ZubListe_RS_LignesFixes, u"Le nombre de lignes fixes doit être inférieur au nombre de lignes")
ORV_RESOURCESTRING(ZubListe_RS_FormatCreation, u"< %s >")

ORV_EXCEPTION(EInvalidListOperation, Exception)

struct TListCoord
{
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TListCoord&) const = default;
};

using TListOptions = uint16_t;
inline constexpr TListOptions goFixedVertLine = 1u << 0;
inline constexpr TListOptions goFixedHorzLine = 1u << 1;
inline constexpr TListOptions goVertLine = 1u << 2;
inline constexpr TListOptions goHorzLine = 1u << 3;
inline constexpr TListOptions goRangeSelect = 1u << 4;
inline constexpr TListOptions goRowSizing = 1u << 5;
inline constexpr TListOptions goColSizing = 1u << 6;
inline constexpr TListOptions goRowMoving = 1u << 7;
inline constexpr TListOptions goColMoving = 1u << 8;
inline constexpr TListOptions goEditing = 1u << 9;
inline constexpr TListOptions goTabs = 1u << 10;
inline constexpr TListOptions goThumbTracking = 1u << 11;

using TZubOptions = uint8_t;
inline constexpr TZubOptions AvecMultiSelec = 0x01;
inline constexpr TZubOptions AvecCreation = 0x02;
inline constexpr TZubOptions AvecSuppression = 0x04;
inline constexpr TZubOptions AvecModification = 0x08;
inline constexpr TZubOptions SansSelection = 0x10;
inline constexpr TZubOptions AvecToggle = 0x20;
inline constexpr TZubOptions AvecDeplacement = 0x40;
inline constexpr TZubOptions AvecSelectionFixedCol = 0x80;

using TListZubDrawState = uint8_t;
inline constexpr TListZubDrawState gdSelected = 0x01;
inline constexpr TListZubDrawState gdFixed = 0x02;

enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// The scroll bars' own scale.
inline constexpr int32_t PositionDefilementMax = 32767;

// One axis of the draw information.
struct TypeInfosAxe
{
    int32_t LargeurLigne = 0;  // effective line width
    int32_t LimiteFixe = 0;    // end of the fixed cells, lines included
    int32_t EtendueGrille = 0; // the scrolling cells' limit (before the right fixed columns)
    int32_t TailleClient = 0;
    int32_t LimiteGrille = 0;    // end of the last cell that fits, or the client size
    int32_t DerniereVisible = 0; // last fully visible scrolling cell
    int32_t LimiteDerniereVisible = 0;
    int32_t Premiere = 0; // LeftCol or TopRow
    int32_t Nombre = 0;   // ColCount or RowCount
    int32_t NombreFixes = 0;
};

struct TypeInfosDessin
{
    TypeInfosAxe Horz;
    TypeInfosAxe Vert;
    // Every column fits: the right fixed columns follow the others in the scrolling area.
    bool ColonnesToutesVisibles = true;
};

// What a scroll request asks (the scroll-bar messages).
enum class TypeActionDefilement : uint8_t {
    adLigneHaut,
    adLigneBas,
    adPageHaut,
    adPageBas,
    adPosition, // the thumb released at a position
    adSuivi,    // the thumb dragged to a position
    adHaut,
    adBas
};

// The shift state of a key press or a mouse event, as the system's TShiftState.
using TShiftState = uint8_t;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
inline constexpr TShiftState ssDouble = 0x40;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// The shift state of the last key press or mouse event any list handled (main thread only):
// selection lists read it to know whether Shift or Ctrl went with the last selection change.
extern TShiftState EtatTouchesListe;

// What the list drags (OperationEnCours).
inline constexpr uint8_t OperationCreation = 2;
inline constexpr uint8_t OperationSuppression = 4;
inline constexpr uint8_t OperationModification = 8;
inline constexpr uint8_t OperationDeplacement = 64;

// The list's one small top-level window: the ghost of a drag or the title hint's bubble. The
// list decides everything it shows; the window only creates, places and paints it.
enum class TypeGenreFantome : uint8_t { gfAucun, gfGlisser, gfBulle };
struct TypeFantomeListe
{
    TypeGenreFantome Genre = TypeGenreFantome::gfAucun; // gfAucun: no window
    bool Visible = false;
    // The window's flags: a rounded bubble, a pointer at a bottom corner, no frame line, the
    // bottom kept when it fits itself to its text.
    bool Bulle = false;
    bool AvecPointe = false;
    bool SansCadre = false;
    bool AncreEnBas = false;
    QString Texte;
    TColor Fond;
    TColor CouleurTexte;
    int32_t Largeur = 0;
    int32_t Hauteur = 0;
    // Placed at this screen point (PositionnerFantome, flipping to stay on screen when Ajuster)...
    QPoint PointEcran;
    bool Ajuster = false;
    // ... or, when not empty, centred over this screen rectangle with its bottom on its top.
    QRect CentrerSur;
    bool operator==(const TypeFantomeListe&) const = default;
};

// The window a list shows in; nil for a list without one.
class IFenetreListe
{
public:
    virtual QSize TailleClient() const = 0;
    virtual void Invalider(const QRect& ARect) = 0;
    virtual void InvaliderTout() = 0;
    // The client contents moved by (ADx, ADy) inside AZone; what is uncovered is invalidated.
    virtual void DefilerContenu(int ADx, int ADy, const QRect& AZone) = 0;
    // Ranges are 0..AMax; the vertical bar's appearance may change the client size.
    virtual void AppliquerBarres(int32_t AMaxHorz, int32_t APositionHorz, int32_t AMaxVert, int32_t APositionVert) = 0;
    // Width of the text "0": a line of the single-column pixel scrolling.
    virtual int LargeurZero() const = 0;
    virtual void PrendreFocus() = 0;

    // The interaction's services; each has a neutral answer for a window that does without.
    virtual QPoint VersEcran(const QPoint& AClient) const { return AClient; }
    // The drag timer: one shot after AMs; the window then calls MinuterieGlisser.
    virtual void DemarrerMinuterieGlisser(int /*AMs*/) {}
    virtual void ArreterMinuterieGlisser() {}
    // The ghost or hint window as the list describes it (gfAucun: freed).
    virtual void AppliquerFantome(const TypeFantomeListe& /*AFantome*/) {}
    virtual void CapturerSouris(bool /*ACapturer*/) {}
    // A cursor of the program's list (skin/widgets/CurseursEcran.h), 0 the control's own.
    virtual void AppliquerCurseur(int32_t /*ACurseur*/) {}
    // Whether the list is its form's active control (after taking the focus).
    virtual bool EstControleActif() const { return true; }
    virtual bool FormeVisible() const { return true; }
    // The system's hint shown for the control is withdrawn.
    virtual void AnnulerBulleSysteme() {}
    // The list's popup menu at the client point; whether there was one to open.
    virtual bool OuvrirMenuContextuel(const QPoint& /*AClient*/) { return false; }
    // Paints the cell's rectangle white until the next edit ends (an empty rectangle: no more).
    virtual void BlanchirCellule(const QRect& /*ARect*/) {}

protected:
    ~IFenetreListe() = default;
};

class TZubCustomAbstractList
{
public:
    TZubCustomAbstractList();
    virtual ~TZubCustomAbstractList();
    TZubCustomAbstractList(const TZubCustomAbstractList&) = delete;
    TZubCustomAbstractList& operator=(const TZubCustomAbstractList&) = delete;

    using TNotification = std::function<void(TZubCustomAbstractList&)>;
    using TEvenementCellule = std::function<void(TZubCustomAbstractList&, const TListCoord&)>;
    using TRequeteEvent = std::function<bool(TZubCustomAbstractList&, const TListCoord&)>;
    using TSizeEvent = std::function<void(TZubCustomAbstractList&, int32_t)>;
    using TAutoriserTaille = std::function<bool(TZubCustomAbstractList&, int32_t)>;
    using TAutoriserDeplacement = std::function<bool(TZubCustomAbstractList&, int32_t, int32_t)>;

    // Events (Sender first), in the order of the control's declaration.
    TNotification OnColWidthsChanged;
    TNotification OnRowHeightsChanged;
    TSizeEvent SurTailleColonneChangee;
    TRequeteEvent SurRequeteSelection;
    TRequeteEvent SurRequeteSuppression;
    TRequeteEvent SurRequeteDeplacement;
    TRequeteEvent SurRequeteModification;
    TRequeteEvent SurRequeteCreation;
    TNotification SurModification;
    std::function<bool(TZubCustomAbstractList&)> SurCreation;
    TNotification SurSuppression;
    TNotification SurSauverPointeurs;
    TNotification SurRestaurerPointeurs;
    TEvenementCellule SurAccederAuPremier;
    TEvenementCellule SurAvancer;
    TNotification SurAfficherInfos;
    TNotification OnBeforeScroll;
    TNotification OnClick;
    TAutoriserTaille SurAutoriserTailleColonne;
    TAutoriserDeplacement SurAutoriserDeplacementColonne;
    TSizeEvent SurDecalageHorizontal;
    // Selection, keyboard and mouse.
    TNotification SurSelection;
    std::function<int32_t(TZubCustomAbstractList&, const QString&)> SurParseur;
    std::function<QString(TZubCustomAbstractList&, int32_t, int32_t)> SurAccederInfoFantome;
    std::function<void(TZubCustomAbstractList&, TColor&, TColor&)> SurAccederCouleursFantome;
    using TMouseEvent = std::function<void(TZubCustomAbstractList&, TMouseButton, TShiftState, int32_t, int32_t)>;
    TMouseEvent SurDeplacement;
    // The platform's events, fired where the control's own handling would fire them.
    std::function<void(TZubCustomAbstractList&, int&, TShiftState)> OnKeyDown;
    std::function<void(TZubCustomAbstractList&, QChar&)> OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    std::function<void(TZubCustomAbstractList&, TShiftState, int32_t, int32_t)> OnMouseMove;
    TNotification OnDblClick;
    std::function<void(TZubCustomAbstractList&, const QPoint&, bool&)> OnContextPopup;

    // The window; the list never owns it.
    void SetFenetre(IFenetreListe* AFenetre);
    IFenetreListe* Fenetre() const { return FFenetre; }
    // The control's outer size (without a window, the client is it less the border).
    void SetTaille(int32_t ALargeur, int32_t AHauteur);
    int32_t Width() const { return FLargeur; }
    int32_t Height() const { return FHauteur; }
    QSize TailleClient() const;

    // Virtual operations, in the control's slot order.
    virtual bool AvecEdition() const;
    virtual void RowCountChanged() {}
    virtual bool Creation();
    virtual void Modification();
    virtual void Suppression();
    virtual bool RequeteSuppression(const TListCoord& ACellule);
    virtual bool RequeteDeplacement(const TListCoord& ACellule);
    virtual bool RequeteSelection(const TListCoord& ACellule);
    virtual bool RequeteCreation(const TListCoord& ACellule);
    virtual bool RequeteModification(const TListCoord& ACellule);
    virtual void PreTopLeftChanged(const TListCoord&, const TListCoord&) {}
    virtual void AjusterTaille(int32_t AIndex, int32_t AAmount, bool ARows);
    virtual bool AccepteCaractereEdition() const { return true; }
    virtual bool AutoriseModificationEdition() const { return true; }
    virtual int32_t LimiteEdition() const { return 0; }
    virtual void ColumnMoved(int32_t, int32_t) {}
    virtual void RowMoved(int32_t, int32_t) {}
    virtual void DrawCell(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState);
    virtual bool SelectCell(int32_t, int32_t) { return true; }
    virtual void SizeChanged(int32_t, int32_t) {}
    virtual void TopLeftChanged() {}
    virtual void TimedScroll(int32_t ADirection);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual bool AccepteTouche(int /*AKey*/, TShiftState /*AShift*/) { return true; }
    virtual void Deplacement(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY);
    // A title cell's hint (the column grid has them); none here.
    virtual QString TexteHintCellule(int32_t /*ACol*/, int32_t /*ARow*/) { return QString(); }
    // The edits a press starts: without columns the list only enters the editing state.
    virtual void LancerCreation(const TListCoord& ACellule);
    virtual void LancerModification(const TListCoord& ACellule);
    // The cell a modification opened from the keyboard starts on, for the selected row; the
    // column grid moves it to an editable column.
    virtual TListCoord CelluleModificationClavier() const;

    // Counts and fixed counts.
    int32_t ColCount() const { return FColCount; }
    void SetColCount(int32_t AValeur);
    int32_t RowCount() const { return FRowCount; }
    void SetRowCount(int32_t AValeur);
    int32_t FixedCols() const { return FFixedCols; }
    void SetFixedCols(int32_t AValeur);
    int32_t RightFixedCols() const { return FRightFixedCols; }
    void SetRightFixedCols(int32_t AValeur);
    int32_t FixedRows() const { return FFixedRows; }
    void SetFixedRows(int32_t AValeur);
    // RowCount := ANombre + FixedRows; ARangHaut > 0 puts that data row at the top.
    void SetNombreLignes(int32_t ANombre, int32_t AMode, int32_t ARangHaut);

    // Extents.
    int32_t GetColWidths(int32_t AIndex) const;
    int32_t GetRowHeights(int32_t AIndex) const;
    void SetColWidths(int32_t AIndex, int32_t AValeur);
    void SetRowHeights(int32_t AIndex, int32_t AValeur);
    bool GetTabStops(int32_t AIndex) const;
    void SetTabStops(int32_t AIndex, bool AValeur);
    int32_t DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int32_t AValeur);
    int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int32_t AValeur);
    int32_t DefaultMinColWidth() const { return FDefaultMinColWidth; }
    void SetDefaultMinColWidth(int32_t AValeur);
    bool LargeursStockees() const { return !FColWidths.empty(); }
    bool HauteursStockees() const { return !FRowHeights.empty(); }

    // Options and looks.
    TListOptions Options() const { return FOptions; }
    void SetOptions(TListOptions AValeur);
    TZubOptions ZubOptions() const { return FZubOptions; }
    void SetZubOptions(TZubOptions AValeur);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValeur);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor AValeur);
    TColor CreateColor() const { return FCreateColor; }
    void SetCreateColor(TColor AValeur);
    int32_t ListLineWidth() const { return FListLineWidth; }
    void SetListLineWidth(int32_t AValeur);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle AValeur) { FBorderStyle = AValeur; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle AValeur) { FScrollBars = AValeur; }
    QFont Font;
    TColor CouleurPoliceControle{0};
    bool DefaulTZubDrawing = true;
    bool SansFillRectImpose = false;
    // Rows are painted whole, grounds first, for painters that draw across their row.
    bool PeintureParLigne = false;
    bool Ctl3D = true;
    bool Editable = true;
    bool EditionEnCours = false;
    bool SuppressionSansSortie = false;
    bool SauverDimensions = true;
    bool FondBlancEdition = true;
    bool ShowZubHint = false;
    bool ShowZubLigne = false;
    uint8_t OperationEnCours = 0;
    QString LibelleCreationCourt;
    QString LibelleCreationLong;

    // The skin colours: the stored value only in skin mode.
    bool ModeSkin() const { return FModeSkin; }
    void SetModeSkin(bool AValeur) { FModeSkin = AValeur; }
    TColor CouleurSelection() const;
    TColor CouleurFond() const;
    TColor CouleurLignes() const;
    TColor CouleurLignesFixes() const;
    TColor CouleurTexteFixe() const;
    TColor CouleurTexteCreation() const;
    void SetCouleurSelection(TColor AValeur);
    void SetCouleurFond(TColor AValeur);
    void SetCouleurLignes(TColor AValeur);
    void SetCouleurLignesFixes(TColor AValeur);
    void SetCouleurTexteFixe(TColor AValeur);
    void SetCouleurTexteCreation(TColor AValeur);

    // Current cell, anchor and top-left.
    TListCoord Courant() const { return FCourant; }
    TListCoord Ancre() const { return FAncre; }
    int32_t Col() const { return FCourant.X; }
    int32_t Row() const { return FCourant.Y; }
    int32_t LeftCol() const { return FHautGauche.X; }
    int32_t TopRow() const { return FHautGauche.Y; }
    void DeplacerCourant(int32_t ACol, int32_t ARow, bool AMoveAnchor, bool AShow);
    void ActiverCellule(int32_t ACol, int32_t ARow, bool AMoveAnchor);
    void InitialiserPositions();

    // The selection of data rows (from 1).
    uint32_t GetLigneSelectionnee(int32_t AIndex) const;
    // Whether the row was added (removed); no notification.
    bool SelectionnerLigne(uint32_t ALigne);
    bool DeselectionnerLigne(uint32_t ALigne);
    int32_t NombreLignesSelectionnees() const { return FSelection.Count(); }
    bool EstLigneSelectionnee(uint32_t ALigne) const { return FSelection.Contains(ALigne); }
    const TypeEnsembleCardinal& Selection() const { return FSelection; }
    void ViderSelection() { FSelection.Clear(); }
    // The empty selection, notified.
    void ToutDeselectionner();
    // Each value plus FixedRows becomes a selected row.
    void SetLignesSelectionnees(const std::vector<uint32_t>& AValeurs);
    // Replaces the set; the rows of both sets are repainted.
    void AffecterSelection(const TypeEnsembleCardinal& ASelection);
    // The cell's data row alone when the request accepts it, notified.
    void SelectionnerLigneUnique(const TListCoord& ACellule);
    // Scrolls the first selected row into view when no selected row is on screen.
    void AfficherSelection();
    // SurSelection, then SurAfficherInfos.
    void NotifierSelection();
    // False: the control's hints are off until the True call that follows.
    void SuspendreBulles(bool ARetablir);
    // Frees the ghost or hint window and puts the hints back.
    void LibererFantome();
    bool ShowHint = false;
    QString Hint;

    // Keyboard and mouse, in client coordinates; the window hands its events here.
    void KeyDown(int& AKey, TShiftState AShift);
    void KeyPress(QChar& AKey);
    // Whether the key opens the selected row's input (Enter, F2, or a character where the list
    // does not search by typing), so that a list is edited without the mouse.
    bool ToucheOuvreModification(int AKey, TShiftState AShift, QChar ACaractere) const;
    // The modification of the selected row, from its current column, as a double click runs it.
    void ModifierAuClavier();
    void MouseDown(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY);
    void MouseMove(TShiftState AShift, int32_t AX, int32_t AY);
    void MouseUp(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY);
    // A context-menu request, with the client point when the mouse made it; whether it was
    // handled (a point outside the client is left to the platform).
    bool ContextPopup(bool AAvecPoint, const QPoint& AClient);
    // The drag timer fired.
    void MinuterieGlisser();
    // The mouse left the control, or the focus went to another window.
    void SourisPartie() { LibererFantome(); }
    void EtendreSelection(const TListCoord& ACellule);
    void BasculerSelection(const TListCoord& ACellule);
    void DemarrerGlisser();
    // The type-ahead text and the time of its last character.
    struct TypeRechercheRapide
    {
        QString Texte;
        int64_t Temps = 0;
    };
    const TypeRechercheRapide& TextesRechercheRapide() const { return FRechercheRapide; }
    void ViderRechercheRapide() { FRechercheRapide = {}; }
    // The clock of the type-ahead, in milliseconds; the steady clock unless a test sets one.
    std::function<int64_t()> Horloge;

    // The ghost or hint window as the list wants it, the drag timer, the cursors.
    const TypeFantomeListe& Fantome() const { return FFantome; }
    bool FantomeAffiche() const { return FFantomeAffiche; }
    bool BulleAffichee() const { return FBulleAffichee; }
    bool MinuterieEnAttente() const { return FMinuterie.EnAttente; }
    int32_t DelaiMinuterie() const { return FMinuterie.Delai; }
    int32_t HintCursor = 2;
    int32_t NormalCursor = 0;
    int32_t Curseur() const { return FCurseur; }
    // The control is being designed: no drag starts and the focus is not taken.
    bool EnConception = false;
    // The interaction byte the in-place input reads: 2 while an edit sequence runs.
    uint8_t EtatInteraction() const;
    // The grid row's data row, 0 for a fixed row.
    int32_t LigneDonnee(int32_t ARow) const { return ARow >= FFixedRows ? ARow - FFixedRows + 1 : 0; }
    bool EstLigneCreation(int32_t ARow) const { return (FZubOptions & AvecCreation) != 0 && ARow == FFixedRows - 1; }

    // Draw information (never stored).
    TypeInfosDessin CalculerInfosFixes() const;
    TypeInfosDessin CalculerInfosDessin() const;
    TypeInfosDessin CalculerInfosDessin(int32_t ALargeur, int32_t AHauteur) const;
    int32_t VisibleColCount() const;
    int32_t VisibleRowCount() const;

    // Painting, through the drawing canvas.
    void Paint(TCanvas& ACanvas);
    void DessinerTexteCreation(const TypeInfosDessin& AInfos);
    // The canvas every painter draws through: the export canvas while an export runs.
    TCanvas* GetCanvasDessin() const { return FCanvasExport != nullptr ? FCanvasExport : FCanvasPeinture; }
    void SetCanvasExport(TCanvas* ACanvas) { FCanvasExport = ACanvas; }
    // The top-left stored without scrolling, bars or events: an export walks every cell from
    // the first and puts it back.
    void ForcerHautGauche(const TListCoord& AHautGauche) noexcept { FHautGauche = AHautGauche; }

    // Geometry.
    QRect RectangleBloc(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom, bool AAvecLignes = false) const;
    QRect RectangleCellule(int32_t ACol, int32_t ARow) const { return RectangleBloc(ACol, ARow, ACol, ARow); }
    TListCoord CelluleSousSouris(int32_t AX, int32_t AY) const;
    void SourisVersCellule(int32_t AX, int32_t AY, int32_t& ACol, int32_t& ARow) const;
    void InvaliderCellule(int32_t ACol, int32_t ARow);
    void InvaliderLigne(int32_t ARow);
    void InvaliderListe();

    // Scrolling.
    void DeplacerHautGauche(int32_t ALeftCol, int32_t ATopRow);
    void SetColGauche(int32_t ALeftCol) { DeplacerHautGauche(ALeftCol, FHautGauche.Y); }
    void SetLigneHaut(int32_t ATopRow) { DeplacerHautGauche(FHautGauche.X, ATopRow); }
    TListCoord CalculerHautGaucheMax() const;
    void MettreAJourDefilement();
    void ModifierDefilement(bool AVertical, TypeActionDefilement AAction, int32_t APosition);
    // The bar positions of the current top-left, on the 0..32767 scale.
    int32_t PositionDefilementVertical() const;
    int32_t PositionDefilementHorizontal() const;
    bool DefilementVerticalPossible() const;
    bool DefilementHorizontalPossible() const;
    // The wheel: AVersLeBas one row down; answers whether the wheel was taken.
    bool Molette(bool AVersLeBas);
    void RendreVisible(const TListCoord& ACellule);
    int32_t DecalageHorizontal() const { return FDecalageHorizontal; }
    void SetDecalageHorizontal(int32_t AValeur);
    int32_t DecalageHorizontalMax() const;

    // Column sizing and moving: the state, the line to show and the pointer's events.
    uint8_t EtatGrille() const { return FEtatGrille; }
    bool CalculerEtatRedimensionnement(int32_t AX, int32_t AY, int32_t& AIndex, int32_t& APosition,
                                       int32_t& ADecalage) const;
    // Pointer events in client coordinates; the press answers True when it started a sizing or
    // a move (it then does nothing else).
    bool SourisEnfoncee(int32_t AX, int32_t AY);
    void SourisDeplacee(int32_t AX, int32_t AY);
    void SourisRelachee(int32_t AX, int32_t AY);
    // The line that follows the pointer while sizing (1 pixel) or moving (5 pixels); empty at rest.
    QRect LigneSuivi() const;
    int32_t IndexDeplacement() const { return FIndexDeplacement; }
    int32_t PositionDeplacement() const { return FPositionDeplacement; }

protected:
    // The counts, with the old ones back and the steps repeated when any step raises.
    void ChangerTaille(int32_t AColCount, int32_t ARowCount);
    void Invalider(const QRect& ARect);
    void InvaliderToutLeControle();
    void MettreAJourPositionsBarres();
    int32_t NombreColonnesSelectionnables() const { return FColCount - FRightFixedCols; }
    // The editing state of a creation or modification, and its end.
    void EntrerEtatEdition(uint8_t AOperation);
    void QuitterEtatEdition();
    // The request of an edit a press starts. Refused, the press goes on as the click (creation)
    // or double click (modification) it was, and false is returned; an accepted modification is
    // told to Modification and enters the editing state.
    bool CreationAcceptee(const TListCoord& ACellule);
    bool DebuterModification(const TListCoord& ACellule);
    // The edited cell is painted white under its input while its procedure runs (FondBlancEdition).
    void BlanchirCellule(int32_t ACol, int32_t ARow);
    void PrendreLeFocus();

    int32_t FColCount = 5;
    int32_t FRowCount = 5;
    int32_t FFixedCols = 1;
    int32_t FFixedRows = 1;
    int32_t FRightFixedCols = 0;

private:
    void DessinerLignes(TCanvas& ACanvas, int32_t APremiereCol, int32_t APremiereLigne, int32_t ADerniereCol,
                        int32_t ADerniereLigne, const QRect& AZone, bool AFixe, TColor ACouleurVert,
                        TColor ACouleurHorz, const TypeInfosDessin& AInfos);
    void DessinerCellules(TCanvas& ACanvas, int32_t APremiereCol, int32_t APremiereLigne, int32_t ADerniereCol,
                          int32_t ADerniereLigne, const QRect& AZone, TColor ACouleur, TListZubDrawState AEtat);
    void CalculerAxe(TypeInfosAxe& AAxe, int32_t ALimite, bool AHorizontal) const;
    void AppliquerHautGauche(const TListCoord& ANouveau);
    static void RedimensionnerEtendues(std::vector<int32_t>& AEtendues, int32_t AIndex, int32_t ANombre,
                                       int32_t ADefaut);
    void InvaliderZoneCourante(const TListCoord& ACourant, const TListCoord& AAncre);
    void DefinirDecalage(int32_t ANouveau);
    void TerminerDeplacement(bool AColonnes);

    IFenetreListe* FFenetre = nullptr;
    TCanvas* FCanvasPeinture = nullptr;
    TCanvas* FCanvasExport = nullptr;
    int32_t FLargeur = 0;
    int32_t FHauteur = 0;

    std::vector<int32_t> FColWidths;
    std::vector<int32_t> FTabStops;
    std::vector<int32_t> FRowHeights;
    int32_t FDefaultColWidth = 64;
    int32_t FDefaultRowHeight = 19;
    int32_t FDefaultMinColWidth = 5;
    int32_t FListLineWidth = 1;
    TListOptions FOptions = 0x081F;
    TZubOptions FZubOptions = AvecMultiSelec;
    TColor FColor;
    TColor FFixedColor;
    TColor FCreateColor{0xFFFF80};
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    TScrollStyle FScrollBars = TScrollStyle::ssBoth;

    bool FModeSkin = false;
    TColor FCouleurSelection;
    TColor FCouleurFond;
    TColor FCouleurLignes{0xC0C0C0};
    TColor FCouleurLignesFixes{0};
    TColor FCouleurTexteFixe{0};
    TColor FCouleurTexteCreation{0};

    TListCoord FCourant;
    TListCoord FAncre;
    TListCoord FHautGauche;
    int32_t FDecalageHorizontal = 0;
    TypeEnsembleCardinal FSelection;

    // Interaction.
    void AppliquerFantome();
    void PlacerFantomeGlisser(int32_t AX, int32_t AY);
    void CouleursFantome(int32_t AX, int32_t AY);
    void DemarrerMinuterie(int32_t ADelai, int32_t AX, int32_t AY, const TListCoord& ACellule);
    void ArreterMinuterie();
    bool EstCelluleTitre(const TListCoord& ACellule) const;
    void CreerBulle();
    void PlacerBulle(const TListCoord& ACellule);
    void SuivreBulle(const TListCoord& ACellule, int32_t AX, int32_t AY);
    void DefinirCurseur(int32_t ACurseur);
    void AppliquerToucheOuCaractere(TListCoord ACourantVoulu, TListCoord AHautGaucheVoulu, bool AAncre);
    int64_t Maintenant() const;

    struct TypeMinuterie
    {
        bool EnAttente = false;
        int32_t Delai = 0;
        QPoint PointEcran;
        TListCoord Cellule;
    };
    TypeMinuterie FMinuterie;
    TListCoord FDerniereCelluleFantome{-1, -1};
    TypeFantomeListe FFantome;
    bool FFantomeAffiche = false;
    bool FBulleAffichee = false;
    bool FBullesSuspendues = false;
    bool FShowHintSauve = false;
    int32_t FCurseur = 0;
    TypeRechercheRapide FRechercheRapide;

    uint8_t FEtatGrille = 0;
    int32_t FIndexTaille = 0;
    int32_t FPositionTaille = 0;
    int32_t FDecalageTaille = 0;
    int32_t FIndexDeplacement = 0;
    int32_t FPositionDeplacement = 0;
};

// The control with its grid events published.
class TZubDrawAbstractList : public TZubCustomAbstractList
{
public:
    using TMovedEvent = std::function<void(TZubCustomAbstractList&, int32_t, int32_t)>;
    using TZubDrawCellEvent = std::function<void(TZubCustomAbstractList&, int32_t, int32_t, QRect&, TListZubDrawState)>;
    using TSelectCellEvent = std::function<void(TZubCustomAbstractList&, int32_t, int32_t, bool&)>;
    using TTopLeftEvent = std::function<void(TZubCustomAbstractList&, const TListCoord&, const TListCoord&)>;

    TMovedEvent OnColumnMoved;
    TZubDrawCellEvent OnDrawCell;
    TMovedEvent OnRowMoved;
    TSelectCellEvent OnSelectCell;
    TNotification OnTopLeftChanged;
    TNotification OnRowCountChanged;
    TTopLeftEvent OnPreTopLeftChanged;

    void RowCountChanged() override;
    void ColumnMoved(int32_t AFrom, int32_t ATo) override;
    void RowMoved(int32_t AFrom, int32_t ATo) override;
    void DrawCell(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override;
    bool SelectCell(int32_t ACol, int32_t ARow) override;
    void TopLeftChanged() override;
    void PreTopLeftChanged(const TListCoord& AAncien, const TListCoord& ANouveau) override;
};

} // namespace orv
