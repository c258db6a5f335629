#pragma once
// The rules of the skinned buttons, menus, combos, edits and tabs, as functions of plain values
// so that they can be checked without a display: a button's width by its caption and the packing
// of a row of buttons, the look a button's state gives, the measures and colours of the drawn
// menus, a combo's list width, which edit commands are offered, the numeric edit's keys and
// bounds, a tab's shape and a sheet's border, and the toggling of flat buttons in a group.

#include "platform/rtl/Couleur.h"
#include "skin/model/KXGraphicType.h"

#include <QPainterPath>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

// ---- Buttons -------------------------------------------------------------------------------

// The automatic width of a button: the caption's width plus 30, or plus 60 from 26 characters,
// never below 75.
int LargeurAutomatiqueBouton(int ALargeurTexte, int ANbCaracteres);

// The side an alignment group keeps fixed.
enum class TLeftRight : uint8_t { taLeftJustify, taRightJustify };

// A button of an alignment group: its position and width.
struct TPlaceBouton
{
    int Left = 0;
    int Width = 0;
    bool operator==(const TPlaceBouton&) const = default;
};

// The Left a button takes when its width becomes ANouvelleLargeur: a right-justified one keeps
// its right edge.
int LeftApresLargeur(const TPlaceBouton& ABouton, int ANouvelleLargeur, TLeftRight AAlignement);

// The order of a group by its fixed edge: the right edge when right-justified, Left otherwise; a
// button goes before the first one with a greater edge (equal edges keep their given order).
// Answers indexes into ABoutons. The changed button kept that edge, so a widening larger than a
// neighbour does not carry it past that neighbour, as ordering by Left would.
std::vector<int> OrdreGroupeAlignement(const std::vector<TPlaceBouton>& ABoutons, TLeftRight AAlignement);

// Packs the group edge to edge around the button AIndexChange (an index into ABoutons):
// right-justified, the buttons before it (and itself) close up on the next one; left-justified,
// the ones after it follow the previous one. Buttons on the fixed side keep their place. An
// index out of the group packs nothing.
void RepackerGroupeAlignement(std::vector<TPlaceBouton>& ABoutons, int AIndexChange, TLeftRight AAlignement);

// What a button shows for its state.
struct TEtatBouton
{
    bool Enabled = true;
    bool Down = false;
    bool SourisDedans = false;
    bool Focus = false;
    bool CanFocused = true;
    bool Groupe = false;       // GroupIndex is not 0
    bool PresseDedans = false; // the left button went down on it and is still down
};

// The pressed look: a down button, grouped, or with the mouse over it, or focused while no mouse
// press is in progress (the press dragged out of it raises it).
bool AspectEnfonce(const TEtatBouton& AEtat);

enum class TAspectBouton : uint8_t { abNormal, abSurvol, abEnfonce };
struct TRenduBouton
{
    TAspectBouton Aspect = TAspectBouton::abNormal;
    TColor Cadre;
    TColor Fond;
    TColor Texte;
    bool CadreFocus = false;
    // How far the focus frame is inflated: 5 pressed, 3 under the mouse, 1 otherwise.
    int InflationFocus = 1;
    bool operator==(const TRenduBouton&) const = default;
};
// The drawing of a button without a skin picture: frame, fill and text colour of its state.
TRenduBouton RenduBoutonSansSkin(const TEtatBouton& AEtat);

// The glyph of a strip of ANbGlyphes shown (from 1): 3 down and active with more than 2; 4
// active with more than 3; 1 enabled or with fewer than 2; otherwise 2.
int NumeroGlyphe(bool AEnfonce, bool AActif, bool AEnabled, int ANbGlyphes);

// ---- Menus ---------------------------------------------------------------------------------

struct TMesuresMenu
{
    int MenuItemHeight = 21;
    int SeparatorHeight = 21;
    int BarWidth = 20;
    // Added to an item's texts and bar: 20 in the popup menus, 40 in the main menu's.
    int SupplementLargeur = 20;
};
// The popup menus' measures, and the main menu's (separators 10, bar 26, 40 more).
inline constexpr TMesuresMenu MesuresMenuPopup{21, 21, 20, 20};
inline constexpr TMesuresMenu MesuresMenuPrincipal{21, 10, 26, 40};

// The height of an item: a separator's caption is "-"; the first item (index 0) is 4 higher.
int HauteurElementMenu(const TMesuresMenu& AMesures, const QString& ACaption, int AIndexMenu);
// The width: caption, shortcut text, bar and the supplement.
int LargeurElementMenu(const TMesuresMenu& AMesures, int ALargeurCaption, int ALargeurRaccourci);
// A title: no click handler, no sub-item, and not a separator.
bool EstTitreMenu(const QString& ACaption, bool AAvecClic, bool AAvecSousElements);
// A title's text: its "&" removed.
QString TexteTitreMenu(const QString& ACaption);

// An item of a menu as the last-visible rule sees it.
struct TElementMenuVisible
{
    bool Visible = true;
    bool NouvelleColonne = false; // break or bar break
};
// False for an invisible item; otherwise whether no visible item follows it before the next
// visible one that starts a column. An index out of the list is not last.
bool IsLastMenuVisible(const std::vector<TElementMenuVisible>& AElements, int AIndex);

// The colours a skinned popup menu takes from its opener's colour set.
struct TCouleursMenu
{
    TColor Color;
    TColor BarColor;
    TColor EndGradientColor;
    int BarWidth = 10;
    TColor SelectedColor;
    TColor SelectedBorderColor;
    TColor SeparatorColor;
    bool operator==(const TCouleursMenu&) const = default;
};
// With a gradient: the light colour with saturation and luminance lowered by 0.3 and 0.07 on
// their 0-100 scales, to the middle colour raised by as much; without: the middle colour.
TCouleursMenu CouleursMenuSkin(const TJeuxCouleurs& AJeu, bool ADegrade);
// The last shift of a popup kept inside its monitor: the x it moves to, or none. Left-aligned,
// its right edge past the monitor's right moves it to end there; right-aligned, its left edge
// before the monitor's left moves it to start there.
std::optional<int> XMenuDansMoniteur(int AX, int ALargeurMenu, bool AAligneADroite, int AMoniteurGauche,
                                     int AMoniteurDroite);

// ---- Combo and edits -----------------------------------------------------------------------

// The width of a combo's list: 0 (the combo's own) when the combo holds the widest item plus 20;
// otherwise that, plus the scroll bar's width when there are more items than it shows, at most
// three times the combo's width.
int LargeurListeCombo(int ALargeurCombo, int ALargeurPlusLongElement, bool AAvecBarre, int ANbElements,
                      int ADropDownCount, int ALargeurBarre);

// The context menu of an edit, in its order; the separators are always enabled.
enum class TCommandeEdition : uint8_t {
    ceAnnuler,
    ceSep1,
    ceCouper,
    ceCopier,
    ceColler,
    ceSupprimer,
    ceSep2,
    ceSelectionnerTout
};
inline constexpr int NbCommandesEdition = 8;
struct TEtatEdition
{
    bool PeutAnnuler = false;
    int SelDebut = 0;
    int SelFin = 0;
    int LongueurTexte = 0;
    bool LectureSeule = false;
    bool PressePapiersTexte = false;
};
std::array<bool, NbCommandesEdition> CommandesEditionActives(const TEtatEdition& AEtat);

// The numeric edit: "." typed stands for the decimal separator.
QChar CaractereNumerique(QChar ATouche, QChar ASeparateurDecimal);
// The value a numeric edit holds on leaving it: its text read as a number (decimal with
// ASeparateurDecimal when AFlottant, a whole number otherwise), the current value when the text
// is no number.
double ValeurSaisieNumerique(const QString& ATexte, bool AFlottant, QChar ASeparateurDecimal, double AValeurCourante);
// Whether leaving it tells of a value out of its bounds: an event assigned, bounds that differ,
// and the value below the minimum or above the maximum.
bool SignalerHorsBornes(double AValeur, double AMin, double AMax, bool AEvenementAssigne);

// ---- Tabs ----------------------------------------------------------------------------------

// A tab w x h with its outer top corner of radius r: the rectangle (0, 0, w - r, h), the ellipse
// (w - 2r, 0, w, 2r) and, when r < h, the rectangle (w - r, r, w, h). Empty when w or h is 0.
QPainterPath FormeOnglet(int AW, int AH, int ARayon);
bool FormeOngletAvecRectangleBas(int AH, int ARayon);

struct TCouleursPageControl
{
    TColor Page;
    TColor Onglet;
    TColor Selection;
    TColor TexteInactifSelectionne;
    TColor TexteInactif;
};
// Before any skin data: clBtnFace page and tabs, $D2BDB6 under the mouse, $B59385 selected.
TCouleursPageControl CouleursPageControl(const TJeuxCouleurs* AJeu);
// The fill of a tab for its state; ASkin: the page control has skin data.
TColor FondOnglet(const TCouleursPageControl& ACouleurs, bool ASkin, bool ASurvol, bool ASelectionne, bool AFocus);

// The border of a sheet: the larger of the value asked and, inside a rounded page control, its
// border width plus 0.3 of its radius (rounded half to even).
int BordureFeuille(int AValeur, std::optional<int> ALargeurBordureParent, int ARayonParent);

// ---- Flat buttons in a group ---------------------------------------------------------------

// Down after a click: never in group 0; a grouped button goes down, and up again only with
// AllowAllUp.
bool EnfonceApresClic(int AGroupIndex, bool AEnfonce, bool AAllowAllUp);
// Down after SetEnfonce: only a grouped button goes down.
bool EnfonceApresSetEnfonce(int AGroupIndex, bool AValeur);
// Down after another button of the group told it went down (or up): both down raises this one.
bool EnfonceApresSignalGroupe(bool AEnfonce, bool AEmetteurEnfonce);

} // namespace orv
