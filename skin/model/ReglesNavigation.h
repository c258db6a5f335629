#pragma once
// The rules of the navigation strips without a display: the width of a tab for a text mode, the
// choice of full or short captions, where the tabs go, their shapes, the marks and separators of
// the tabs-and-displays strip, where its display buttons go and in what order, the band and its
// pointer, and the tab menus' colours. The strips over Qt Widgets only apply them.

#include "platform/rtl/Couleur.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <vector>

namespace orv {

inline constexpr int LargeurMinimaleOnglet = 40;

// A tab's width for its caption: the caption + the text margin + the radius, at least 40.
int LargeurOnglet(int ALargeurTexte, int AMargeTexte, int ARayonCourbure);

// The length the tabs take: 8 + their widths less the overlaps.
int LongueurOnglets(const std::vector<int>& ALargeurs, int AChevauchement);
// 0 (full captions) when they fit below the strip's width, else 1 (short ones), also when
// neither fits: so only the full captions' widths matter.
int ChoisirModeTexte(const std::vector<int>& ALargeursMode0, int AChevauchement, int ALargeurBande);
// The left edges of the tabs in collection order, which reads left to right either way: from 8
// at the left, or ending 8 short of the strip's right edge.
std::vector<int> PositionsOnglets(const std::vector<int>& ALargeurs, int AChevauchement, int ALargeurBande,
                                  bool AAlignementGauche);

// A tab of the collection strip: its rectangle less the radius, joined with the ellipse that
// rounds its right side.
QPainterPath RegionOnglet(int AW, int AH, int ARayonCourbure);
// A tab of the tabs-and-displays strip: only its top-right corner rounded.
QPainterPath RegionOngletAffichages(int AW, int AH, int ARayonCourbure);
// The band's shape for a rectangle: rounded at its right end.
QPainterPath FormeBande(const QRect& ARect);

// The tabs-and-displays strip's tab: its width with ANombreAffichages visible displays.
int LargeurOngletAffichages(int ALargeurBase, int ANombreAffichages, bool ACourantActif, int AMargeTexte,
                            int ARayonCourbure);
// The caption's top: raised to leave room for the marks when the tab has displays.
int HautTexteOngletAffichages(int AHauteur, int AHauteurTexte, bool AAvecAffichage, bool ACourantActif);
// The 5 x 5 marks, one per visible display, 7 pixels apart.
std::vector<QRect> MarquesAffichages(int ANombreAffichages, int AMargeTexte, int AHauteur);
// The separator is missing only on the first visible tab and right of an active current tab.
bool SeparateurOnglet(int AIndexVisible, bool APrecedentEstCourantActif);

// The display buttons' left edges: from the caption's end + 10, 10 apart.
std::vector<int> PositionsBoutonsAffichages(int AGaucheOnglet, int ALargeurLegende,
                                            const std::vector<int>& ALargeursBoutons);
int HautBoutonAffichage(int AHautOnglet, int AHauteurOnglet, int AHauteurBouton);
// The pointer under a display button, in a strip of client height AHauteurClient.
QPolygon PointeurBouton(int AGaucheBouton, int ALargeurBouton, int AHauteurClient);

// The placement of the display buttons one after the other, each step a button shown. With
// animation a step waits 10 ms after the previous one: the strip chains the steps on a timer,
// never sleeping on the GUI thread.
class TSequencePlacement
{
public:
    static constexpr int DelaiMs = 10;

    TSequencePlacement() = default;
    TSequencePlacement(std::vector<int> APositions, bool ASansAnimation)
        : FPositions(std::move(APositions)), FSansAnimation(ASansAnimation)
    {}
    bool Termine() const { return FSuivant >= int(FPositions.size()); }
    // The wait before the next step.
    int Delai() const { return FSansAnimation ? 0 : DelaiMs; }
    // The button of the next step and its left edge; -1 once done.
    int Suivant(int& AGauche)
    {
        if (Termine())
            return -1;
        AGauche = FPositions[size_t(FSuivant)];
        return FSuivant++;
    }

private:
    std::vector<int> FPositions;
    int FSuivant = 0;
    bool FSansAnimation = true;
};

// The fill of a tab: the unselected colour when disabled or neither current nor hovered.
TColor CouleurFondOnglet(bool ADisponible, bool ACourant, bool ASurvole, TColor ANonSelectionne, TColor ASombre,
                         TColor ASurvol);

// A tab menu's colours from the node's: A (bar and ground) from its light colour, B (the
// gradient's end) from its middle one, shifted in saturation and luminance.
struct TCouleursMenuOnglet
{
    TColor A;
    TColor B;
};
TCouleursMenuOnglet CouleursMenuOnglet(TColor ACouleurLight, TColor ACouleurMoyen);

// A menu item of a node without caption.
QString LibelleElementMenu(const QString& ALibelle, const QString& AID);

} // namespace orv
