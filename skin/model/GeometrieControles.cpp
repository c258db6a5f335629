/*
 * Computes the outlines, positions and runs that controls are drawn with, from sizes alone and
 * without touching a painter. Each function stands by itself and keeps no state between calls. Far
 * edges are taken as x + width and y + height, since QRect's own right() and bottom() are one
 * less. Degenerate sizes give empty results or are clamped rather than reported.
 */
#include "skin/model/GeometrieControles.h"

#include <QRegion>
#include <algorithm>
#include <cmath>

namespace orv {

QPainterPath CalculerRegion(const QRect& ARect, TCoinsArrondis ACoinsArrondis, int ARayonCourbure)
{
    const int gauche = ARect.x(), haut = ARect.y();
    const int droite = ARect.x() + ARect.width(), bas = ARect.y() + ARect.height();
    const int w = droite - gauche, h = bas - haut;
    int r = std::max(ARayonCourbure, 0);
    // A radius of 15 on a 100 x 20 control needs 30 pixels of height, so it becomes 20, the
    // smaller side. An empty rectangle brings it down to 0.
    if (w < 2 * r || h < 2 * r)
        r = std::max(std::min(w, h), 0);

    QPainterPath region;
    region.setFillRule(Qt::WindingFill);
    // The system's rounded regions leave out the last row and column of the rectangle they are
    // given, and their ellipse is a pixel narrower than asked: the region given (Left, Top,
    // Right + 1, Bottom + 1) with an ellipse 2r + 1 across covers the control's own pixels with
    // corners of radius r, which a painter path clamps to the rectangle.
    const QRectF contour(gauche, haut, w, h);
    if (r > 0)
        region.addRoundedRect(contour, r, r);
    else
        region.addRect(contour);
    if (r == 0)
        return region;

    // The contour is rounded at all four corners; those absent from the set are then filled back
    // with squares of side r, which cover what the arcs cut off.
    QPainterPath carres;
    carres.setFillRule(Qt::WindingFill);
    using enum TCoinsArrondisKind;
    if (!ACoinsArrondis.Contient(akHautGauche))
        carres.addRect(gauche, haut, r, r);
    if (!ACoinsArrondis.Contient(akHautDroit))
        carres.addRect(droite - r, haut, r, r);
    if (!ACoinsArrondis.Contient(akBasGauche))
        carres.addRect(gauche, bas - r, r, r);
    if (!ACoinsArrondis.Contient(akBasDroit))
        carres.addRect(droite - r, bas - r, r, r);
    // With nothing to square, the rounded path is returned as it is, without the cost of a union.
    if (carres.isEmpty())
        return region;
    return region.united(carres);
}

QPainterPath CreerRegionCoins(int AW, int AH, int AMode)
{
    QPainterPath region;
    region.setFillRule(Qt::WindingFill);
    // A negative size counts as 0, so the path gets no inverted rectangle.
    const int w = std::max(AW, 0), h = std::max(AH, 0);
    if (AMode == 0) {
        region.addRoundedRect(QRectF(0, 0, w, h), 2.5, 2.5);
        return region;
    }
    QRegion pixels(0, 0, w, h);
    // The steps overlap on the right, where they build up a staircase. On a 10 x 10 control, row 0
    // keeps columns 2 to 6, row 1 keeps 1 to 7 and row 2 keeps 0 to 8.
    if (AMode == 1) {
        // (left, top, right, bottom) of each step cut away.
        const int marches[10][4] = {{0, 0, 2, 1},
                                    {0, 1, 1, 2},
                                    {0, h - 2, 1, h - 1},
                                    {0, h - 1, 2, h},
                                    {w - 3, 0, w, 1},
                                    {w - 2, 0, w, 2},
                                    {w - 1, 0, w, 3},
                                    {w - 1, h - 3, w, h - 2},
                                    {w - 2, h - 2, w, h - 1},
                                    {w - 3, h - 1, w, h}};
        for (const auto& m : marches)
            if (m[2] > m[0] && m[3] > m[1])
                pixels -= QRegion(m[0], m[1], m[2] - m[0], m[3] - m[1]);
    }
    region.addRegion(pixels);
    return region;
}

TDispositionGlyphe CalculerDispositionGlyphe(int ALayout, const QRect& ARect, int AGlyphW, int AGlyphH, int ATexteW,
                                             int ATexteH, int ASpacing, int AMargin)
{
    const int gauche = ARect.x(), haut = ARect.y();
    const int droite = ARect.x() + ARect.width(), bas = ARect.y() + ARect.height();
    // Integer division truncates toward zero, as the layouts were computed.
    const int cx = gauche + ARect.width() / 2;
    const int cy = haut + ARect.height() / 2;
    TDispositionGlyphe d;
    // Both parts start centred on both axes. The switches below move them only along the layout's
    // own axis, so the other axis stays centred; an unknown layout moves nothing and leaves the
    // two on top of each other.
    d.GlypheX = cx - AGlyphW / 2;
    d.GlypheY = cy - AGlyphH / 2;
    d.TexteX = cx - ATexteW / 2;
    d.TexteY = cy - ATexteH / 2;
    // With a margin, the glyph is anchored to its edge and the caption follows from it. In a
    // rectangle 100 wide from x = 0, layout 0 with a 16-pixel glyph, margin 4 and spacing 5 puts
    // the glyph at 4 and the caption at 25.
    if (AMargin != -1) {
        switch (ALayout) {
        case 0:
            d.GlypheX = gauche + AMargin;
            d.TexteX = d.GlypheX + AGlyphW + ASpacing;
            break;
        case 1:
            d.GlypheX = droite - AGlyphW - AMargin;
            d.TexteX = d.GlypheX - ASpacing - ATexteW;
            break;
        case 2:
            d.GlypheY = haut + AMargin;
            d.TexteY = d.GlypheY + AGlyphH + ASpacing;
            break;
        case 3:
            d.GlypheY = bas - AGlyphH - AMargin;
            d.TexteY = d.GlypheY - ASpacing - ATexteH;
            break;
        default: break;
        }
        return d;
    }
    // Glyph and caption are pushed to opposite ends of a centred block, and the spacing is what
    // remains between them. In a width of 100, 16 + 40 + 4 gives a half of 30: glyph at 20,
    // caption at 40. With a caption of 41 the half is still 30, and the gap shrinks to 3.
    const int demiX = (AGlyphW + ATexteW + ASpacing) / 2;
    const int demiY = (AGlyphH + ATexteH + ASpacing) / 2;
    switch (ALayout) {
    case 0:
        d.GlypheX = cx - demiX;
        d.TexteX = cx + demiX - ATexteW;
        break;
    case 1:
        d.TexteX = cx - demiX;
        d.GlypheX = cx + demiX - AGlyphW;
        break;
    case 2:
        d.GlypheY = cy - demiY;
        d.TexteY = cy + demiY - ATexteH;
        break;
    case 3:
        d.TexteY = cy - demiY;
        d.GlypheY = cy + demiY - AGlyphH;
        break;
    default: break;
    }
    return d;
}

std::vector<QPoint> PointsCadrePointille(const QRect& ARect, bool APremierAllume)
{
    std::vector<QPoint> points;
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return points;
    const int gauche = ARect.x(), haut = ARect.y();
    const int droite = ARect.x() + ARect.width(), bas = ARect.y() + ARect.height();
    bool allume = APremierAllume;
    // The lit state carries over from one side to the next, so the dots keep alternating round the
    // corners.
    auto pas = [&](int x, int y) {
        if (allume)
            points.emplace_back(x, y);
        allume = !allume;
    };
    // Each side includes its starting corner and stops before the next, so no corner is walked
    // twice. The walk has 2 * (width + height) steps, an even number, so the alternation also
    // holds where it closes.
    for (int x = gauche; x < droite; ++x)
        pas(x, haut);
    for (int y = haut; y < bas; ++y)
        pas(droite, y);
    for (int x = droite; x > gauche; --x)
        pas(x, bas);
    for (int y = bas; y > haut; --y)
        pas(gauche, y);
    return points;
}

std::vector<TBandeDegrade> BandesDegrade(int ALongueur, int ANombreCouleurs)
{
    std::vector<TBandeDegrade> bandes;
    if (ANombreCouleurs < 2 || ALongueur <= 0)
        return bandes;
    const int n = ANombreCouleurs - 1;
    // Rounded half to even, as the positions were computed.
    auto position = [&](int i) { return int(std::nearbyint(double(i) * (double(ALongueur) / n))); };
    // A band ends at the very position where the next begins, so rounding leaves no gap or
    // overlap. Length 10 with 5 colours gives positions 0, 2, 5, 8, 10. With more colours than
    // pixels some bands are empty.
    for (int i = 0; i < n; ++i)
        bandes.push_back({position(i), position(i + 1)});
    return bandes;
}

std::vector<TSegmentHachure> SegmentsHachure(int ALigne, int ALargeur, unsigned AEspacement, unsigned AEpaisseur)
{
    std::vector<TSegmentHachure> segments;
    if (ALargeur <= 0 || ALigne < 0 || (AEspacement == 0 && AEpaisseur == 0))
        return segments;
    // Widened so that adding 1 to the largest spacing does not wrap to 0, which would make the
    // modulo below divide by zero.
    const long long espacement = AEspacement, epaisseur = AEpaisseur;
    // Row 2 with spacing 3, thickness 2 and width 10 starts with 3 % 4 = 3 painted pixels, skips
    // 2, paints 5 to 7, and stops when the next skip reaches 10.
    long long x = std::min<long long>((ALigne + 1) % (espacement + 1), ALargeur);
    if (x > 0)
        segments.push_back({0, int(x)});
    while (x < ALargeur) {
        x += epaisseur;
        if (x >= ALargeur)
            break;
        const long long fin = std::min<long long>(x + espacement, ALargeur);
        if (fin > x)
            segments.push_back({int(x), int(fin - x)});
        x = fin;
    }
    return segments;
}

} // namespace orv
