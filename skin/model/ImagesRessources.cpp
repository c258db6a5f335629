/*
 * Draws the program's named pictures on request, from a registry that ties a name to a number of
 * states, a glyph function and a variant. DessinerImageRessource looks the name up, fills an image
 * one cell wide per state and calls the glyph once per cell with inks taken from the Olive
 * palette; six-state strips go through PeindreTranches, which lays the button grounds first. A
 * name the registry lacks is passed on to DessinerImageProduit. The glyphs share one painter and
 * rely on a convention: code that sets a brush puts it back to NoBrush, and each glyph sets its
 * own pen. Nothing drawn is kept here, so each call paints afresh.
 */
#include "skin/model/ImagesRessources.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesProduit.h"
#include "skin/model/KXConstantes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <vector>

namespace orv {

namespace imagesressources_detail {

// The reference colours, lightest first.
struct TPalette
{
    QColor Light, Legere, Legere2, Claire, Moyen1, Moyen2, Foncee, Sombre;
};

// Built by the lambda at the first call and kept for the life of the program, so glyphs can ask
// for it at each stroke without converting the colours again. A later change in what
// JeuCouleursOlive returns is not picked up.
const TPalette& PaletteOlive()
{
    static const TPalette palette = [] {
        const TJeuxCouleurs j = JeuCouleursOlive();
        // The values are matched to the fields of TPalette by position alone. They are all QColor,
        // so a swapped pair would compile and only show as wrong shades.
        return TPalette{VersQColor(j.CouleurLight),  VersQColor(j.CouleurLegere), VersQColor(j.CouleurLegere2),
                        VersQColor(j.CouleurClaire), VersQColor(j.CouleurMoyen1), VersQColor(j.CouleurMoyen2),
                        VersQColor(j.CouleurFoncee), VersQColor(j.CouleurSombre)};
    }();
    return palette;
}

// The colours a glyph is drawn with: its strokes and its fills.
struct TEncres
{
    // Outlines, strokes and solid marks use this one; Remplissage only goes inside closed shapes.
    // Both change with the state drawn, which is how one glyph serves all the states of a strip.
    QColor Trait;
    QColor Remplissage;
};

using TGlyphe = void (*)(QPainter&, const QRect&, const TEncres&, int AVariante);

// Fills exactly R's width by height through fillRect, without touching the painter's pen or brush.
void Plein(QPainter& P, const QRect& R, const QColor& C)
{
    P.fillRect(R, C);
}

// Both ends are included in the stroke. The painter keeps this pen afterwards, so a glyph that
// next draws a shape directly has to set its own.
void Ligne(QPainter& P, const QColor& C, int x1, int y1, int x2, int y2, int AEpaisseur = 1)
{
    // A square cap carries the stroke half its thickness past each end, so two strokes meeting at
    // a corner leave no notch there.
    P.setPen(QPen(C, AEpaisseur, Qt::SolidLine, Qt::SquareCap));
    P.drawLine(x1, y1, x2, y2);
}

void Cadre(QPainter& P, const QRect& R, const QColor& ATrait, const QColor& AFond)
{
    P.setPen(ATrait);
    P.setBrush(AFond);
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and height.
    // Taking one off each keeps the outline inside R: a 10 x 8 frame covers 10 x 8 pixels.
    P.drawRect(R.adjusted(0, 0, -1, -1));
    // Shapes drawn later without a fill of their own, such as the dashed frame of GNonPlaces or
    // the lens of GPhoto, count on finding no brush here.
    P.setBrush(Qt::NoBrush);
}

// The outline is drawn in the fill colour too, so the three corner points belong to the painted
// shape and very small arrowheads keep their tips.
void Triangle(QPainter& P, const QColor& C, QPoint a, QPoint b, QPoint c)
{
    P.setPen(C);
    P.setBrush(C);
    P.drawPolygon(QPolygon({a, b, c}));
    P.setBrush(Qt::NoBrush);
}

// Glyphs. Each draws inside R (18 x 18) with its offset; AVariante chooses among close kinds.

void GCroix(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    // The margin sets the size of the cross: 4 gives strokes from 4 to 13 within the cell, 6 a
    // smaller cross from 6 to 11.
    const int m = AVariante == 1 ? 6 : 4;
    Ligne(P, E.Trait, R.left() + m, R.top() + m, R.right() - m, R.bottom() - m, 2);
    Ligne(P, E.Trait, R.left() + m, R.bottom() - m, R.right() - m, R.top() + m, 2);
}

// A padlock; variant 1 with its shackle open to the left (the screens unlocked by a click).
void GVerrou(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const int x = R.left(), y = R.top();
    Cadre(P, QRect(x + 4, y + 8, 10, 8), E.Trait, E.Remplissage);
    // Variant 1 shifts the whole shackle four pixels left, so its left leg falls at x + 2, outside
    // the body that starts at x + 4.
    const int decalage = AVariante == 1 ? -4 : 0;
    Ligne(P, E.Trait, x + 6 + decalage, y + 4, x + 6 + decalage, y + 8, 2);
    Ligne(P, E.Trait, x + 6 + decalage, y + 3, x + 11 + decalage, y + 3, 2);
    // The right leg normally reaches the top of the body at y + 8. In variant 1 it stops at y + 6,
    // and the gap is what makes the lock read as open.
    Ligne(P, E.Trait, x + 11 + decalage, y + 4, x + 11 + decalage, y + (AVariante == 1 ? 6 : 8), 2);
    Plein(P, QRect(x + 8, y + 11, 2, 3), E.Trait);
}

// A tick, the mark of a chosen menu entry.
void GCoche(QPainter& P, const QRect& R, const TEncres& E, int)
{
    const int x = R.left(), y = R.top();
    // The short and the long stroke share the point (7, 13), the foot of the tick.
    Ligne(P, E.Trait, x + 3, y + 9, x + 7, y + 13, 2);
    Ligne(P, E.Trait, x + 7, y + 13, x + 14, y + 4, 2);
}

// The horizontal bar is common to both signs; variant 0 adds the vertical one and gives a plus,
// another variant leaves a minus.
void GPlusMoins(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    // The cell is 18 wide, so its middle falls between two pixels and center() rounds down to
    // offset 8. That is why the bars run from -3 to +4 around it, with a two-pixel pen.
    const QPoint c = R.center();
    Cadre(P, QRect(R.left() + 2, R.top() + 2, 14, 14), E.Trait, E.Remplissage);
    Ligne(P, E.Trait, c.x() - 3, c.y(), c.x() + 4, c.y(), 2);
    if (AVariante == 0)
        Ligne(P, E.Trait, c.x(), c.y() - 3, c.x(), c.y() + 4, 2);
}

// Variant 0 is the bare button; 1 and 2 add three dots, larger for 1 and smaller for 2.
void GBouton(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    Cadre(P, R.adjusted(1, 3, -1, -3), E.Trait, E.Remplissage);
    if (AVariante >= 1) {
        const int y = R.center().y();
        const int n = AVariante == 1 ? 3 : 2;
        // The step is the dot's side plus a gap of 2: sides of 3 start at offsets 4, 9 and 14,
        // sides of 2 at 4, 8 and 12.
        for (int i = 0; i < 3; ++i)
            Plein(P, QRect(R.left() + 4 + i * (n + 2), y, n, n), E.Trait);
    }
}

void GListeVide(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, R.adjusted(2, 2, -2, -2), E.Trait, E.Remplissage);
    // In an 18-pixel cell the limit is offset 14, so the lines fall at 6, 9 and 12 and stay clear
    // of the frame.
    for (int y = R.top() + 6; y < R.bottom() - 3; y += 3)
        Ligne(P, E.Trait, R.left() + 5, y, R.right() - 5, y);
}

// The variant gives the direction: 0 up, 1 down, 2 left, and another value right. The registry
// uses only the first two.
void GFleche(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const QPoint c = R.center();
    switch (AVariante) {
    case 0: Triangle(P, E.Trait, {c.x() - 5, c.y() + 3}, {c.x() + 5, c.y() + 3}, {c.x(), c.y() - 3}); break;
    case 1: Triangle(P, E.Trait, {c.x() - 5, c.y() - 3}, {c.x() + 5, c.y() - 3}, {c.x(), c.y() + 3}); break;
    case 2: Triangle(P, E.Trait, {c.x() + 3, c.y() - 5}, {c.x() + 3, c.y() + 5}, {c.x() - 3, c.y()}); break;
    default: Triangle(P, E.Trait, {c.x() - 3, c.y() - 5}, {c.x() - 3, c.y() + 5}, {c.x() + 3, c.y()}); break;
    }
}

void GDoubleFleche(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const QPoint c = R.center();
    // The sign mirrors the whole drawing: -1 points both heads left, 1 points them right.
    const int s = AVariante == 0 ? -1 : 1;
    for (int k = 0; k < 2; ++k) {
        // The two heads touch, the tip of one on the base of the next. To the right, k = 0 gives a
        // base at -5 and a tip at 0 from the centre, and k = 1 a base at 0 and a tip at 5.
        const int x = c.x() + s * (k * 5 - 2);
        Triangle(P, E.Trait, {x - s * 3, c.y() - 5}, {x - s * 3, c.y() + 5}, {x + s * 2, c.y()});
    }
}

void GCrayon(QPainter& P, const QRect& R, const TEncres& E, int)
{
    const int x = R.left(), y = R.top();
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    P.drawPolygon(QPolygon({{x + 12, y + 2}, {x + 15, y + 5}, {x + 6, y + 14}, {x + 3, y + 11}}));
    // The lead is drawn after the body and over its lower left end, in the stroke colour, so it
    // stands out from the filled shaft.
    Triangle(P, E.Trait, {x + 3, y + 12}, {x + 5, y + 14}, {x + 2, y + 15});
    P.setBrush(Qt::NoBrush);
}

void GClef(QPainter& P, const QRect& R, const TEncres& E, int)
{
    const int x = R.left(), y = R.top();
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    P.drawEllipse(QRect(x + 2, y + 3, 7, 7));
    P.setBrush(Qt::NoBrush);
    Ligne(P, E.Trait, x + 9, y + 6, x + 15, y + 12, 2);
    // The two teeth start on the shaft itself, at (12, 9) and (14, 11), and leave it at a right
    // angle.
    Ligne(P, E.Trait, x + 12, y + 9, x + 10, y + 11, 2);
    Ligne(P, E.Trait, x + 14, y + 11, x + 12, y + 13, 2);
}

// Variant 0 points right, for a closed line, and another variant points down, for an open one.
// DessinerImageRessource passes the state number as the variant for the two-state pictures.
void GDeployer(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    Cadre(P, R.adjusted(3, 3, -3, -3), E.Trait, E.Remplissage);
    const QPoint c = R.center();
    if (AVariante == 0)
        Triangle(P, E.Trait, {c.x() - 2, c.y() - 4}, {c.x() - 2, c.y() + 4}, {c.x() + 2, c.y()});
    else
        Triangle(P, E.Trait, {c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() + 2});
}

void GFamille(QPainter& P, const QRect& R, const TEncres& E, int)
{
    // Each frame is 5 high and steps down by 4, so neighbours share a row of outline: they start
    // at rows 3, 7 and 11, each 2 further right.
    for (int i = 0; i < 3; ++i)
        Cadre(P, QRect(R.left() + 2 + i * 2, R.top() + 3 + i * 4, 10, 5), E.Trait, E.Remplissage);
}

// Variant 0 swaps two columns. Variants 1 and 2 show two stacked rows, told apart by the arrow's
// direction and the fill of the lower row.
void GIntervertir(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const QPoint c = R.center();
    if (AVariante == 0) {
        Cadre(P, QRect(R.left() + 2, R.top() + 2, 5, 14), E.Trait, E.Remplissage);
        Cadre(P, QRect(R.right() - 6, R.top() + 2, 5, 14), E.Trait, E.Remplissage);
        Ligne(P, E.Trait, c.x() - 2, c.y(), c.x() + 2, c.y());
        // The two heads point away from each other, towards the column on their side, and the line
        // above joins them into one double arrow.
        Triangle(P, E.Trait, {c.x() - 2, c.y() - 2}, {c.x() - 2, c.y() + 2}, {c.x() - 4, c.y()});
        Triangle(P, E.Trait, {c.x() + 2, c.y() - 2}, {c.x() + 2, c.y() + 2}, {c.x() + 4, c.y()});
        return;
    }
    Cadre(P, QRect(R.left() + 2, R.top() + 2, 14, 5), E.Trait, E.Remplissage);
    Cadre(P, QRect(R.left() + 2, R.bottom() - 6, 14, 5), E.Trait, AVariante == 1 ? E.Trait : E.Remplissage);
    // The sign turns the arrow over: variant 1 has its tip 2 below the centre, variant 2 has it 2
    // above.
    const int s = AVariante == 1 ? 1 : -1;
    Triangle(P, E.Trait, {c.x() - 3, c.y() - s * 1}, {c.x() + 3, c.y() - s * 1}, {c.x(), c.y() + s * 2});
}

// Sigma; AVariante 0 to 4 fills the ground with a colour of the set, darkest first.
void GCumul(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const TPalette& p = PaletteOlive();
    const QColor fonds[] = {p.Sombre, p.Foncee, p.Moyen1, p.Claire, p.Light};
    // The range test keeps the index inside the array. Variant 5, used by "CumulSans", falls
    // outside it and takes the ground from the inks, so there the ground changes with the state;
    // for 0 to 4 only the frame does.
    const QColor fond = AVariante >= 0 && AVariante < 5 ? fonds[AVariante] : E.Remplissage;
    // The three darkest grounds take the lightest colour for the sign, the others the darkest, so
    // that it stays readable on each of them.
    const QColor trait = AVariante >= 0 && AVariante < 3 ? p.Light : p.Sombre;
    Cadre(P, R.adjusted(1, 1, -1, -1), E.Trait, fond);
    const int x = R.left() + 5, y = R.top() + 4;
    Ligne(P, trait, x, y, x + 8, y);
    Ligne(P, trait, x, y, x + 4, y + 5);
    Ligne(P, trait, x + 4, y + 5, x, y + 10);
    Ligne(P, trait, x, y + 10, x + 8, y + 10);
}

void GCumulerListe(QPainter& P, const QRect& R, const TEncres& E, int)
{
    for (int i = 0; i < 3; ++i)
        Ligne(P, E.Trait, R.left() + 2, R.top() + 3 + i * 3, R.left() + 9, R.top() + 3 + i * 3);
    // The thicker line under the three thin ones stands as the total of the rows, with a small
    // sigma drawn to its right.
    Ligne(P, E.Trait, R.left() + 2, R.top() + 12, R.left() + 9, R.top() + 12, 2);
    const int x = R.left() + 11, y = R.top() + 7;
    Ligne(P, E.Trait, x, y, x + 5, y);
    Ligne(P, E.Trait, x, y, x + 3, y + 3);
    Ligne(P, E.Trait, x + 3, y + 3, x, y + 6);
    Ligne(P, E.Trait, x, y + 6, x + 5, y + 6);
}

void GCalendrier(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, R.adjusted(1, 2, -1, -1), E.Trait, E.Remplissage);
    // The header band covers the top four rows of the frame, outline included, so it has to be
    // painted after it.
    Plein(P, QRect(R.left() + 1, R.top() + 2, 16, 4), E.Trait);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            Plein(P, QRect(R.left() + 4 + i * 4, R.top() + 8 + j * 4, 2, 2), E.Trait);
}

void GImage(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, R.adjusted(1, 2, -1, -2), E.Trait, E.Remplissage);
    Triangle(P, E.Trait, {R.left() + 3, R.bottom() - 4}, {R.left() + 8, R.top() + 7}, {R.left() + 12, R.bottom() - 4});
    Plein(P, QRect(R.right() - 6, R.top() + 5, 3, 3), E.Trait);
}

void GOrthographe(QPainter& P, const QRect& R, const TEncres& E, int)
{
    // Each line is 3 pixels shorter than the one above, ending at offsets 14, 11 and 8, which
    // leaves the lower right free for the tick.
    for (int i = 0; i < 3; ++i)
        Ligne(P, E.Trait, R.left() + 2, R.top() + 3 + i * 3, R.right() - 3 - i * 3, R.top() + 3 + i * 3);
    Ligne(P, E.Trait, R.left() + 6, R.top() + 13, R.left() + 8, R.top() + 15, 2);
    Ligne(P, E.Trait, R.left() + 8, R.top() + 15, R.left() + 14, R.top() + 9, 2);
}

// Course cards: AVariante's bits say which of three blocks are filled, the tenth bit a linked
// block, the eleventh a request mark.
void GCours(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const TPalette& p = PaletteOlive();
    const QColor fonds[] = {p.Moyen2, p.Claire, p.Legere2};
    // Blocks are 6 wide and step by 5, so neighbours share a column of outline; the middle one
    // sits 3 lower. Variant 3, bits 0 and 1, draws the first two and leaves the third place empty.
    for (int i = 0; i < 3; ++i)
        if (AVariante & (1 << i))
            Cadre(P, QRect(R.left() + 1 + i * 5, R.top() + 2 + (i % 2) * 3, 6, 11), E.Trait, fonds[i]);
    if (AVariante & (1 << 9))
        Ligne(P, E.Trait, R.left() + 2, R.bottom() - 1, R.right() - 2, R.bottom() - 1, 2);
    if (AVariante & (1 << 10))
        Plein(P, QRect(R.right() - 4, R.top() + 1, 3, 3), p.Sombre);
}

void GNonPlaces(QPainter& P, const QRect& R, const TEncres& E, int)
{
    P.setPen(QPen(E.Trait, 1, Qt::DashLine));
    // Drawn directly rather than through Cadre, because the pen is dashed. The frame stays hollow
    // only because no brush is set at this point.
    P.drawRect(R.adjusted(2, 2, -3, -3));
    Plein(P, QRect(R.left() + 7, R.top() + 7, 4, 4), E.Trait);
}

void GCorbeille(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Ligne(P, E.Trait, R.left() + 3, R.top() + 4, R.right() - 3, R.top() + 4, 2);
    Plein(P, QRect(R.left() + 7, R.top() + 2, 4, 2), E.Trait);
    Cadre(P, QRect(R.left() + 5, R.top() + 6, 9, 10), E.Trait, E.Remplissage);
    // Three ribs, at offsets 7, 9 and 11, inside a bin whose outline runs from 5 to 13.
    for (int x = R.left() + 7; x < R.left() + 13; x += 2)
        Ligne(P, E.Trait, x, R.top() + 8, x, R.top() + 13);
}

void GDuplication(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, QRect(R.left() + 2, R.top() + 2, 9, 10), E.Trait, E.Remplissage);
    // The second sheet comes last, so it hides the corner of the first. Its fill is a fixed
    // palette colour, the same whatever the state.
    Cadre(P, QRect(R.left() + 7, R.top() + 6, 9, 10), E.Trait, PaletteOlive().Legere2);
}

void GOeil(QPainter& P, const QRect& R, const TEncres& E, int)
{
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    P.drawEllipse(QRect(R.left() + 1, R.top() + 5, 16, 8));
    // The pupil is filled with the stroke colour, over the lighter eye already drawn.
    P.setBrush(E.Trait);
    P.drawEllipse(QRect(R.left() + 7, R.top() + 7, 4, 4));
    P.setBrush(Qt::NoBrush);
}

void GSilhouette(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    P.drawEllipse(QRect(R.left() + 6, R.top() + 2, 6, 6));
    // Qt counts these angles in sixteenths of a degree, so 180 * 16 is a half turn. The rectangle
    // reaches below the cell, but only its upper half is drawn, which gives the shoulders.
    P.drawChord(QRect(R.left() + 3, R.top() + 9, 12, 12), 0, 180 * 16);
    P.setBrush(Qt::NoBrush);
    // Variant 1 adds a small arrow pointing left beside the head.
    if (AVariante == 1)
        Triangle(P, E.Trait, {R.left() + 1, R.top() + 4}, {R.left() + 4, R.top() + 1}, {R.left() + 4, R.top() + 7});
}

void GMasquer(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, R.adjusted(2, 3, -2, -3), E.Trait, E.Remplissage);
    // The bar crossing the frame is in the darkest palette colour, not in the state's ink.
    Ligne(P, PaletteOlive().Sombre, R.left() + 2, R.bottom() - 2, R.right() - 2, R.top() + 2, 2);
}

void GArbre(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, QRect(R.left() + 2, R.top() + 2, 8, 5), E.Trait, E.Remplissage);
    Cadre(P, QRect(R.left() + 8, R.top() + 11, 8, 5), E.Trait, E.Remplissage);
    // The link leaves the parent box from below, goes down to row 13, the middle of the child box,
    // then turns right to its edge.
    Ligne(P, E.Trait, R.left() + 5, R.top() + 7, R.left() + 5, R.top() + 13);
    Ligne(P, E.Trait, R.left() + 5, R.top() + 13, R.left() + 8, R.top() + 13);
}

void GMultiSelection(QPainter& P, const QRect& R, const TEncres& E, int)
{
    for (int i = 0; i < 3; ++i) {
        Cadre(P, QRect(R.left() + 1, R.top() + 2 + i * 5, 4, 4), E.Trait, E.Remplissage);
        Ligne(P, E.Trait, R.left() + 7, R.top() + 4 + i * 5, R.right() - 2, R.top() + 4 + i * 5);
    }
}

void GTri(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const QPoint c = R.center();
    Triangle(P, E.Trait, {c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() - 6});
    // Variant 1 fades the lower arrow to a fixed mid colour; variant 0 draws both in the same ink.
    Triangle(P, AVariante == 0 ? E.Trait : PaletteOlive().Moyen1, {c.x() - 4, c.y() + 2}, {c.x() + 4, c.y() + 2},
             {c.x(), c.y() + 6});
}

void GAgrandir(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, R.adjusted(4, 4, -4, -4), E.Trait, E.Remplissage);
    const int l = R.left() + 1, t = R.top() + 1, r = R.right() - 1, b = R.bottom() - 1;
    // Each corner gets two short strokes that start from the same point, four brackets around the
    // inner frame.
    Ligne(P, E.Trait, l, t, l + 3, t);
    Ligne(P, E.Trait, l, t, l, t + 3);
    Ligne(P, E.Trait, r, b, r - 3, b);
    Ligne(P, E.Trait, r, b, r, b - 3);
    Ligne(P, E.Trait, r, t, r - 3, t);
    Ligne(P, E.Trait, r, t, r, t + 3);
    Ligne(P, E.Trait, l, b, l + 3, b);
    Ligne(P, E.Trait, l, b, l, b - 3);
}

// Text alignment: 0 centred, 1 left, 2 right.
void GTexte(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    const int longueurs[] = {12, 8, 14, 6};
    for (int i = 0; i < 4; ++i) {
        const int n = longueurs[i];
        int x = R.left() + 2;
        // Centring shares the room left out of 14 pixels: a line of 8 starts at 2 + 3 = 5. Aligned
        // right, it starts at 16 - 8 = 8 and ends at 15, as the others do.
        if (AVariante == 0)
            x = R.left() + 2 + (14 - n) / 2;
        else if (AVariante == 2)
            x = R.left() + 16 - n;
        Ligne(P, E.Trait, x, R.top() + 3 + i * 4, x + n - 1, R.top() + 3 + i * 4);
    }
}

void GRotation(QPainter& P, const QRect& R, const TEncres& E, int AVariante)
{
    P.setPen(QPen(E.Trait, 2));
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The arc
    // covers three quarters of the circle: starting at 90 leaves the upper right quarter open,
    // starting at 0 the lower right one.
    P.drawArc(R.adjusted(3, 3, -3, -3), AVariante == 0 ? 90 * 16 : 0, 270 * 16);
    const QPoint c = R.center();
    if (AVariante == 0)
        Triangle(P, E.Trait, {c.x() + 5, c.y() - 1}, {c.x() + 9, c.y() - 1}, {c.x() + 7, c.y() + 3});
    else
        Triangle(P, E.Trait, {c.x() - 9, c.y() - 1}, {c.x() - 5, c.y() - 1}, {c.x() - 7, c.y() + 3});
}

void GOutils(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Ligne(P, E.Trait, R.left() + 4, R.bottom() - 4, R.right() - 6, R.top() + 6, 3);
    P.setPen(QPen(E.Trait, 2));
    P.drawArc(QRect(R.right() - 8, R.top() + 2, 6, 6), 200 * 16, 250 * 16);
}

void GPhoto(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, QRect(R.left() + 2, R.top() + 5, 14, 10), E.Trait, E.Remplissage);
    Plein(P, QRect(R.left() + 6, R.top() + 3, 5, 2), E.Trait);
    P.setPen(E.Trait);
    // No fill is set, so the body's colour shows through the lens.
    P.drawEllipse(QRect(R.left() + 6, R.top() + 7, 6, 6));
}

void GContact(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Cadre(P, QRect(R.left() + 1, R.top() + 3, 16, 12), E.Trait, E.Remplissage);
    Plein(P, QRect(R.left() + 3, R.top() + 5, 5, 5), E.Trait);
    Ligne(P, E.Trait, R.left() + 10, R.top() + 6, R.left() + 14, R.top() + 6);
    Ligne(P, E.Trait, R.left() + 10, R.top() + 9, R.left() + 14, R.top() + 9);
    Ligne(P, E.Trait, R.left() + 3, R.top() + 12, R.left() + 14, R.top() + 12);
}

void GPunaise(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Plein(P, QRect(R.left() + 6, R.top() + 2, 6, 7), E.Trait);
    Ligne(P, E.Trait, R.left() + 3, R.top() + 9, R.left() + 14, R.top() + 9, 2);
    Ligne(P, E.Trait, R.left() + 9, R.top() + 10, R.left() + 9, R.top() + 15);
}

void GAssistant(QPainter& P, const QRect& R, const TEncres& E, int)
{
    Ligne(P, E.Trait, R.left() + 3, R.bottom() - 3, R.left() + 11, R.top() + 7, 2);
    // The centre of the star, just past the end of the wand. Its upright arms reach 3 pixels and
    // its diagonal ones 2, which keeps the star round in outline.
    const QPoint c(R.left() + 12, R.top() + 5);
    Ligne(P, E.Trait, c.x() - 3, c.y(), c.x() + 3, c.y());
    Ligne(P, E.Trait, c.x(), c.y() - 3, c.x(), c.y() + 3);
    Ligne(P, E.Trait, c.x() - 2, c.y() - 2, c.x() + 2, c.y() + 2);
    Ligne(P, E.Trait, c.x() - 2, c.y() + 2, c.x() + 2, c.y() - 2);
}

void GHorloge(QPainter& P, const QRect& R, const TEncres& E, int)
{
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    // The ellipse's outline needs one pixel more than its rectangle, hence -3 on the right and
    // bottom against 2 on the left and top.
    P.drawEllipse(R.adjusted(2, 2, -3, -3));
    P.setBrush(Qt::NoBrush);
    const QPoint c = R.center();
    Ligne(P, E.Trait, c.x(), c.y(), c.x(), c.y() - 5);
    Ligne(P, E.Trait, c.x(), c.y(), c.x() + 4, c.y());
}

// A question mark in a circle: the help button.
void GAide(QPainter& P, const QRect& R, const TEncres& E, int)
{
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    P.drawEllipse(R.adjusted(1, 1, -2, -2));
    P.setBrush(Qt::NoBrush);
    // The hook is made of short strokes offset by a pixel from one another, which suggests a curve
    // without smoothing.
    const int x = R.left() + 7, y = R.top() + 4;
    Ligne(P, E.Trait, x, y, x + 3, y);
    Ligne(P, E.Trait, x + 4, y + 1, x + 4, y + 3);
    Ligne(P, E.Trait, x + 3, y + 4, x + 2, y + 5);
    Ligne(P, E.Trait, x + 2, y + 6, x + 2, y + 7);
    Plein(P, QRect(x + 2, y + 9, 2, 2), E.Trait);
}

// An "i" in a circle: the information boxes' title.
void GInformation(QPainter& P, const QRect& R, const TEncres& E, int)
{
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    P.drawEllipse(R.adjusted(1, 1, -2, -2));
    P.setBrush(Qt::NoBrush);
    const int x = R.left() + 8, y = R.top() + 4;
    Plein(P, QRect(x, y, 2, 2), E.Trait);
    Plein(P, QRect(x, y + 4, 2, 6), E.Trait);
    // The small serif at the top left and the wider foot below set the letter apart from the
    // exclamation mark of GErreur.
    Ligne(P, E.Trait, x - 1, y + 4, x, y + 4);
    Ligne(P, E.Trait, x - 1, y + 9, x + 2, y + 9);
}

// An exclamation mark in a circle: the error boxes' title.
void GErreur(QPainter& P, const QRect& R, const TEncres& E, int)
{
    P.setPen(E.Trait);
    P.setBrush(E.Remplissage);
    P.drawEllipse(R.adjusted(1, 1, -2, -2));
    P.setBrush(Qt::NoBrush);
    const int x = R.left() + 8, y = R.top() + 4;
    Plein(P, QRect(x, y, 2, 6), E.Trait);
    Plein(P, QRect(x, y + 8, 2, 2), E.Trait);
}

void GPleinEcran(QPainter& P, const QRect& R, const TEncres& E, int)
{
    GAgrandir(P, R, E, 0);
}

// The grounds of the six states of a flat button, and the ink of their glyph.
void PeindreTranches(QPainter& P, TGlyphe AGlyphe, int AVariante)
{
    const TPalette& p = PaletteOlive();
    struct TEtat
    {
        QColor Fond;
        QColor Bord;
        TEncres Encres;
    };
    // The same fuchsia as the ground of the image. Here it only marks a state that has no ground
    // of its own; it is compared, not painted.
    const QColor transparent(255, 0, 255);
    // The position in this array is the position in the strip, so the order is part of what users
    // of the picture rely on. The first two states differ only by the ink of the stroke.
    const TEtat etats[6] = {
        {transparent, transparent, {p.Light, p.Moyen2}},  // normal, on the band's colour
        {transparent, transparent, {p.Moyen1, p.Moyen2}}, // disabled
        {p.Foncee, p.Sombre, {p.Light, p.Moyen2}},        // pressed
        {p.Moyen2, p.Foncee, {p.Light, p.Claire}},        // down
        {p.Moyen1, p.Light, {p.Sombre, p.Legere2}},       // mouse over
        {p.Moyen2, p.Light, {p.Legere, p.Claire}},        // down, mouse over
    };
    for (int i = 0; i < 6; ++i) {
        // State i starts at i * 18, so the pressed one, i = 2, covers columns 36 to 53. No clip is
        // set, and a glyph that went past its cell would mark the neighbouring state.
        const QRect r(i * TailleImageRessource, 0, TailleImageRessource, TailleImageRessource);
        if (etats[i].Fond != transparent)
            Cadre(P, r, etats[i].Bord, etats[i].Fond);
        AGlyphe(P, r, etats[i].Encres, AVariante);
    }
}

// One row of the registry. The meaning of Variante belongs to the glyph: a direction for one, a
// colour for another, a set of bits for GCours.
struct TDessin
{
    const char* Nom;
    int Etats; // 1, 2 (closed then open) or 6 (a flat button's strip)
    TGlyphe Glyphe;
    int Variante;
};

// The first three match the bits GCours tests as 1 << i, and the last two its marks. CoursTD |
// CoursPromo | CoursLie is 2 + 1 + 512 = 515: the first two blocks and the line beneath.
constexpr int CoursPromo = 1, CoursTD = 2, CoursGroupe = 4, CoursLie = 1 << 9, CoursDemande = 1 << 10;

// Built at the first call and never changed after, so the pointers ChercherDessin hands out stay
// valid. A new picture needs only a row here, with a name not yet used, since the first match
// wins.
const std::vector<TDessin>& Dessins()
{
    static const std::vector<TDessin> dessins = {
        // the title bands' buttons
        {"CroixPourFermetureFenetre", 6, GCroix, 0},
        {"CroixPourFicheCours", 6, GCroix, 1},
        {"MonsieurFiche", 6, GAide, 0},
        {"OutilsPourBandeauTitre", 6, GOutils, 0},
        {"PhotoPourBandeauTitre", 6, GPhoto, 0},
        {"ContactPourBandeauTitre", 6, GContact, 0},
        {"PunaisePourBandeauTitre", 6, GPunaise, 0},
        {"AssistantSaisieAppreciation", 6, GAssistant, 0},
        {"PleinEcranPourBandeauTitre", 6, GPleinEcran, 0},
        {"OrdreChronologiquePourBandeauTitre", 6, GHorloge, 0},
        {"AnciensEtudiantsPourBandeauTitre", 6, GSilhouette, 1},
        // the main window's display buttons
        {"AffichageListe", 6, GMultiSelection, 0},
        {"AffichageProfilAutorisation", 6, GClef, 0},
        {"AffichageAffectation", 6, GArbre, 0},
        {"AffichageParametres", 6, GOutils, 0},
        // the lists' pictures
        {"+AjoutItem", 1, GPlusMoins, 0},
        {"+RetraitItem", 1, GPlusMoins, 1},
        {"BtnVide", 1, GBouton, 0},
        {"BtnListeVide", 1, GListeVide, 0},
        {"Btn3Points", 1, GBouton, 1},
        {"Btn3PointsPetit", 1, GBouton, 2},
        {"ModifEnMultiSelection", 1, GMultiSelection, 0},
        {"TriCurseur", 1, GTri, 0},
        {"FlecheVersLeHautPourListe", 1, GFleche, 0},
        {"FlecheVersLeBasPourListe", 1, GFleche, 1},
        {"AgrandissementFicheCours", 1, GAgrandir, 0},
        {"crayon", 1, GCrayon, 0},
        {"DeployerDetailLigne", 2, GDeployer, 0},
        {"DeployerDetailLigneFerme", 1, GDeployer, 0},
        {"DeployerDetailLigneOuvert", 1, GDeployer, 1},
        {"DeployerPourListe", 2, GDeployer, 0},
        {"ClefPourListe", 6, GClef, 0},
        {"CrayonPourListe", 6, GCrayon, 0},
        {"PoubellePourListe", 6, GCorbeille, 0},
        {"PlusPourListe", 6, GPlusMoins, 0},
        {"CopierPourListe", 6, GDuplication, 0},
        {"choixFamille", 1, GFamille, 0},
        {"IntervertirColonne", 1, GIntervertir, 0},
        {"IntervertirLigneDerriere", 1, GIntervertir, 1},
        {"IntervertirLigneDevant", 1, GIntervertir, 2},
        {"CumulSombre", 2, GCumul, 0},
        {"CumulFonce", 2, GCumul, 1},
        {"CumulMoyen", 2, GCumul, 2},
        {"CumulClair", 2, GCumul, 3},
        {"CumulLight", 2, GCumul, 4},
        {"CumulSans", 2, GCumul, 5},
        {"CumulSombre1Etat", 1, GCumul, 0},
        {"CumulFonce1Etat", 1, GCumul, 1},
        {"CumulMoyen1Etat", 1, GCumul, 2},
        {"CumulClair1Etat", 1, GCumul, 3},
        {"CumulerListe", 1, GCumulerListe, 0},
        {"BtnPeriodeSkine", 1, GCalendrier, 0},
        {"InsererImage", 1, GImage, 0},
        {"CorrecteurOrthographe", 1, GOrthographe, 0},
        {"AfficherCoursPromo+TD", 1, GCours, CoursPromo | CoursTD},
        {"AfficherCoursTD+Promo", 1, GCours, CoursTD | CoursPromo | CoursLie},
        {"AfficherCoursTD+TD", 1, GCours, CoursTD | CoursGroupe},
        {"AfficherCoursGroupe+Promo+TD", 1, GCours, CoursPromo | CoursTD | CoursGroupe},
        {"BtnCoursNonPlaces", 1, GNonPlaces, 0},
        {"AfficherCours+PromoLiee", 1, GCours, CoursPromo | CoursLie},
        {"AfficherCours+PromoLieePromo", 1, GCours, CoursPromo | CoursGroupe | CoursLie},
        {"AfficherCours+DemandeReservation", 1, GCours, CoursPromo | CoursDemande},
        {"AfficherCoursPere", 1, GArbre, 0},
        {"Corbeille", 1, GCorbeille, 0},
        {"Duplication", 1, GDuplication, 0},
        {"OeilPourScrollInactif", 1, GOeil, 0},
        {"PortraitSilhouette", 1, GSilhouette, 0},
        {"MasquerCoursAnnules", 1, GMasquer, 0},
        {"PassageAuPrecedent", 1, GDoubleFleche, 0},
        {"PassageAuSuivant", 1, GDoubleFleche, 1},
        {"TriPourParametres", 1, GTri, 1},
        {"TexteCentre", 1, GTexte, 0},
        {"TexteFerGauche", 1, GTexte, 1},
        {"TexteFerDroite", 1, GTexte, 2},
        {"Rotation+90", 1, GRotation, 0},
        {"Rotation-90", 1, GRotation, 1},
        // the message boxes' title pictures
        {"VerrouillerApplication", 6, GVerrou, 0},
        {"VerrouillerApplicationDeverrouiller", 6, GVerrou, 1},
        {"CocheVerte", 1, GCoche, 0},
        {"MessageInformationIcone", 1, GInformation, 0},
        {"MessageConfirmationIcone", 1, GAide, 0},
        {"MessageErreurIcone", 1, GErreur, 0},
    };
    return dessins;
}

// A linear search with an exact, case-sensitive comparison; signs such as "+" are part of the
// name. Null means the name is not in the registry, though the product's pictures may still have
// it.
const TDessin* ChercherDessin(const QString& ANom)
{
    for (const TDessin& d : Dessins())
        if (ANom == QLatin1String(d.Nom))
            return &d;
    return nullptr;
}

} // namespace imagesressources_detail

QImage DessinerImageRessource(const QString& ANom)
{
    using namespace imagesressources_detail;
    const TDessin* dessin = ChercherDessin(ANom);
    // The registry goes first, so a name present in both places gives the picture drawn here.
    if (dessin == nullptr)
        return DessinerImageProduit(ANom);
    const int t = TailleImageRessource;
    // The width follows the number of states: 18, 36 or 108 pixels. The format has no alpha
    // channel, so transparency can only be told by the ground colour.
    QImage image(t * dessin->Etats, t, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the ground must be laid before a glyph is drawn on it.
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Pixels are either the ground or a colour of the set: smoothed edges would blend into the
    // fuchsia and show as a pink fringe once it is made transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    const TPalette& pal = PaletteOlive();
    if (dessin->Etats == 6)
        PeindreTranches(p, dessin->Glyphe, dessin->Variante);
    else
        for (int i = 0; i < dessin->Etats; ++i) {
            // A two-state picture: closed, then open (or the plain and the highlighted state).
            const int variante = dessin->Etats == 2 && dessin->Glyphe == GDeployer ? i : dessin->Variante;
            // The second state of a two-state picture takes the darker inks. For
            // "DeployerDetailLigne" the arrow turns as well, from right to down; the other
            // two-state pictures keep their registered variant.
            const TEncres encres = i == 0 ? TEncres{pal.Foncee, pal.Legere} : TEncres{pal.Sombre, pal.Claire};
            dessin->Glyphe(p, QRect(i * t, 0, t, t), encres, variante);
        }
    return image;
}

// Answers without drawing, searching the same two places as DessinerImageRessource.
bool ExisteImageRessource(const QString& ANom)
{
    return imagesressources_detail::ChercherDessin(ANom) != nullptr || ExisteImageProduit(ANom);
}

// Only the names of this registry are listed; a picture known to ExisteImageProduit alone can be
// drawn but does not appear here.
QStringList NomsImagesRessources()
{
    QStringList noms;
    for (const auto& d : imagesressources_detail::Dessins())
        noms << QString::fromLatin1(d.Nom);
    return noms;
}

} // namespace orv
