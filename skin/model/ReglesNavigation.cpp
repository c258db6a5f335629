/*
 * Works out the geometry and colours of the navigation tabs from widths, heights and flags,
 * without touching a widget. Caption widths go through LargeurOnglet, LongueurOnglets totals them
 * so that ChoisirModeTexte can pick a text mode, and PositionsOnglets lays the tabs out with the
 * same margin and overlap. For tabs with displays, LargeurOngletAffichages reserves the room that
 * MarquesAffichages or PositionsBoutonsAffichages then fills, so their spacings must stay in step.
 */
#include "skin/model/ReglesNavigation.h"

#include "skin/model/UtilitairesCouleur.h"

#include <algorithm>

namespace orv {

int LargeurOnglet(int ALargeurTexte, int AMargeTexte, int ARayonCourbure)
{
    return std::max(ALargeurTexte + AMargeTexte + ARayonCourbure, LargeurMinimaleOnglet);
}

int LongueurOnglets(const std::vector<int>& ALargeurs, int AChevauchement)
{
    int total = 8;
    for (int l : ALargeurs)
        total += l;
    // Only neighbours overlap, so n tabs lose n - 1 overlaps: 60, 50 and 40 with an overlap of 10
    // give 138. Without the guard an empty list would gain one overlap.
    if (!ALargeurs.empty())
        total -= AChevauchement * (int(ALargeurs.size()) - 1);
    return total;
}

int ChoisirModeTexte(const std::vector<int>& ALargeursMode0, int AChevauchement, int ALargeurBande)
{
    // The comparison is strict: tabs exactly as long as the strip already switch to short
    // captions.
    if (LongueurOnglets(ALargeursMode0, AChevauchement) < ALargeurBande)
        return 0;
    return 1;
}

std::vector<int> PositionsOnglets(const std::vector<int>& ALargeurs, int AChevauchement, int ALargeurBande,
                                  bool AAlignementGauche)
{
    std::vector<int> gauches(ALargeurs.size());
    if (AAlignementGauche) {
        int x = 8;
        for (size_t i = 0; i < ALargeurs.size(); ++i) {
            if (i > 0)
                x -= AChevauchement;
            gauches[i] = x;
            x += ALargeurs[i];
        }
    } else {
        // Placed from the last tab leftwards, so that the collection still reads left to right.
        int x = ALargeurBande - 8;
        // With widths 60, 50 and 40, an overlap of 10 and a strip of 300, the left edges come out
        // as 252, 212 and 162, stored at indexes 2, 1 and 0.
        for (size_t k = 0; k < ALargeurs.size(); ++k) {
            const size_t i = ALargeurs.size() - 1 - k;
            x -= ALargeurs[i];
            if (k > 0)
                x += AChevauchement;
            gauches[i] = x;
        }
    }
    return gauches;
}

QPainterPath RegionOnglet(int AW, int AH, int ARayonCourbure)
{
    QPainterPath rectangle;
    rectangle.addRect(0, 0, std::max(AW - ARayonCourbure, 0), AH);
    QPainterPath ellipse;
    // The ellipse is twice the tab's height, so its upper half alone curves the right side down to
    // the bottom corner. The path is not cut at AH, unlike FormeBande's, and reaches 2 * AH.
    ellipse.addEllipse(QRectF(AW - 2 * ARayonCourbure, 0, 2 * ARayonCourbure, 2 * AH));
    return rectangle.united(ellipse);
}

QPainterPath RegionOngletAffichages(int AW, int AH, int ARayonCourbure)
{
    QPainterPath region;
    region.addRect(0, 0, std::max(AW - ARayonCourbure, 0), AH);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(AW - 2 * ARayonCourbure, 0, 2 * ARayonCourbure, 2 * ARayonCourbure));
    region = region.united(ellipse);
    // Fills the right side below the rounded corner; a radius as large as the height leaves
    // nothing to fill.
    if (ARayonCourbure < AH) {
        QPainterPath bas;
        bas.addRect(AW - ARayonCourbure, ARayonCourbure, ARayonCourbure, AH - ARayonCourbure);
        region = region.united(bas);
    }
    return region;
}

QPainterPath FormeBande(const QRect& ARect)
{
    // ARect as the first design's (Left, Top, Right, Bottom), the right and bottom edges
    // excluded.
    const int l = ARect.left(), t = ARect.top(), r = ARect.left() + ARect.width(), b = ARect.top() + ARect.height();
    QPainterPath forme;
    forme.addRect(l, t, std::max(r - 10 - l, 0), b - t);
    QPainterPath ellipse;
    // The rectangle stops at r - 10, the ellipse's vertical axis, so the top edge runs into the
    // curve without a notch.
    ellipse.addEllipse(QRectF(r - 20, t, 20, b + 10 - t));
    QPainterPath resultat = forme.united(ellipse);
    // The ellipse reaches 10 pixels below the band: the band ends at its bottom.
    QPainterPath limite;
    limite.addRect(l, t, r - l, b - t);
    return resultat.intersected(limite);
}

int LargeurOngletAffichages(int ALargeurBase, int ANombreAffichages, bool ACourantActif, int AMargeTexte,
                            int ARayonCourbure)
{
    const int n = ANombreAffichages;
    // The active tab holds buttons counted as 18 wide with 10 around each: two displays on a base
    // of 60 give 126.
    if (ACourantActif)
        return ALargeurBase + 18 * n + (n > 0 ? 10 * n + 10 : 0);
    // The last mark ends at AMargeTexte + 7 * n, so this keeps the margin and the radius less 2 to
    // its right.
    return std::max(ALargeurBase, ARayonCourbure + 2 * AMargeTexte + 7 * n - 2);
}

int HautTexteOngletAffichages(int AHauteur, int AHauteurTexte, bool AAvecAffichage, bool ACourantActif)
{
    const int a = AAvecAffichage ? 1 : 0;
    const int d = ACourantActif ? 2 * a : a;
    // For a height of 30 and a text of 13, the top is 9 without displays, 6 with them and 7 when
    // the tab is also active.
    return (AHauteur - 7 * a) / 2 + d - AHauteurTexte / 2;
}

std::vector<QRect> MarquesAffichages(int ANombreAffichages, int AMargeTexte, int AHauteur)
{
    std::vector<QRect> marques;
    for (int i = 0; i < ANombreAffichages; ++i)
        marques.emplace_back(AMargeTexte + 2 + 7 * i, AHauteur - 7, 5, 5);
    return marques;
}

bool SeparateurOnglet(int AIndexVisible, bool APrecedentEstCourantActif)
{
    return AIndexVisible > 0 && !APrecedentEstCourantActif;
}

std::vector<int> PositionsBoutonsAffichages(int AGaucheOnglet, int ALargeurLegende,
                                            const std::vector<int>& ALargeursBoutons)
{
    std::vector<int> positions;
    int x = AGaucheOnglet + ALargeurLegende + 10;
    for (int l : ALargeursBoutons) {
        positions.push_back(x);
        x += l + 10;
    }
    return positions;
}

int HautBoutonAffichage(int AHautOnglet, int AHauteurOnglet, int AHauteurBouton)
{
    return AHautOnglet + (AHauteurOnglet + 5) / 2 - AHauteurBouton / 2;
}

QPolygon PointeurBouton(int AGaucheBouton, int ALargeurBouton, int AHauteurClient)
{
    QPolygon triangle;
    // The base is fixed from 1 to 18 pixels into the button; only the tip follows the button's
    // width.
    triangle << QPoint(AGaucheBouton + 1, AHauteurClient - 10) << QPoint(AGaucheBouton + 18, AHauteurClient - 10)
             << QPoint(AGaucheBouton + ALargeurBouton / 2, AHauteurClient - 1);
    return triangle;
}

TColor CouleurFondOnglet(bool ADisponible, bool ACourant, bool ASurvole, TColor ANonSelectionne, TColor ASombre,
                         TColor ASurvol)
{
    // Being disabled outweighs the other two flags; past this test, current wins over hovered.
    if (!ADisponible || (!ACourant && !ASurvole))
        return ANonSelectionne;
    return ACourant ? ASombre : ASurvol;
}

TCouleursMenuOnglet CouleursMenuOnglet(TColor ACouleurLight, TColor ACouleurMoyen)
{
    // The shifts are fractions of a unit on scales of 0 to 100: the first design's values, kept.
    double h, s, l;
    TCouleursMenuOnglet c;
    TUtilitairesCouleur::RGBtoHSL(ACouleurLight, h, s, l);
    c.A = TUtilitairesCouleur::HSLtoRGB(h, s - 0.3, l - 0.07);
    // h, s and l are reused here, so A has to be computed before this call overwrites them.
    TUtilitairesCouleur::RGBtoHSL(ACouleurMoyen, h, s, l);
    c.B = TUtilitairesCouleur::HSLtoRGB(h, s + 0.3, l + 0.07);
    return c;
}

QString LibelleElementMenu(const QString& ALibelle, const QString& AID)
{
    // A null caption counts as empty too, but one made of spaces is shown as it is.
    return ALibelle.isEmpty() ? AID + QStringLiteral(" Oubli de la description !") : ALibelle;
}

} // namespace orv
