/*
 * Tries the spot to the lower right of an anchor, measures how far the window would overflow the
 * work area there, and corrects the position from that.
 */
#include "lists/model/PlacementSelec.h"

#include "lists/model/Canvas.h"

#include <algorithm>

namespace orv {

QRect PlacerFenetreSelec(const QRect& AAncre, const QRect& AActuel, const QRect& AZoneTravail)
{
    if (AAncre.isEmpty())
        return AActuel;
    int largeur = AActuel.width(), hauteur = AActuel.height();
    const int l = Droite(AAncre) + 5, t = Bas(AAncre) + 5;
    // A positive r or b is the overflow in pixels past the right or bottom edge.
    const int r = l + largeur - Droite(AZoneTravail);
    const int b = t + hauteur - Bas(AZoneTravail);
    int gauche = l, haut = t;
    if (r <= 0 && b > 0)
        haut = Bas(AZoneTravail) - hauteur;
    else if (r > 0 && b <= 0)
        gauche = l - r;
    else if (r > 0 && b > 0) {
        // Shifting on both axes could cover the anchor, so a wide window goes to its left and any
        // other above it.
        if (hauteur < largeur) {
            gauche = std::max(AZoneTravail.left(), AAncre.left() - largeur - 5);
            haut = Bas(AZoneTravail) - hauteur;
        } else {
            haut = std::max(AZoneTravail.top(), AAncre.top() - hauteur - 5);
            gauche = l - r;
        }
    }
    // In an area from 0 to 800, a height of 900 gives a top of -100, corrected to 0 with a height
    // of 800.
    if (haut < AZoneTravail.top()) {
        hauteur = std::max(20, hauteur - (AZoneTravail.top() - haut));
        haut = AZoneTravail.top();
    }
    return QRect(gauche, haut, largeur, hauteur);
}

} // namespace orv
